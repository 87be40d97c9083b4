/*
 * Writes a manifest bundle for a folder of packed bundles and reads it back, then feeds hand-made
 * text to the manifest parser. WriteManifestBundle hashes the bundle files, so they have to be
 * packed before it is called. A manifest keeps the bundles in the order given and answers for
 * hashes and for direct and transitive dependencies. The parser drops an entry with an unsafe name
 * but refuses the whole text when its form is wrong.
 */
#include <gtest/gtest.h>

#include "engine/bundle.h"
#include "engine/md5.h"
#include "engine/paths.h"
#include "runtime/bundles/bundle_pack.h"
#include "tests/support/engine_fixture.h"

namespace {

using engine::AssetBundleManifest;

TEST(BundleManifest, WrittenManifestListsHashesAndDependenciesInOrder) {
  tessaro::test::TempDir dir;
  ASSERT_TRUE(rt::bundles::PackEntries({{"Assets/Audio/a.txt", "a"}}, dir / "audio"));
  ASSERT_TRUE(rt::bundles::PackEntries({{"Assets/Config/c.txt", "c"}}, dir / "config"));
  ASSERT_TRUE(rt::bundles::PackEntries({{"Assets/UI/u.txt", "u"}}, dir / "ui/atlas"));
  std::string error;
  // The bundles are deliberately not in alphabetical order, so the later list comparison shows
  // that the given order is kept. Dependencies form a chain: ui/atlas needs audio, and audio needs
  // config.
  ASSERT_TRUE(rt::bundles::WriteManifestBundle(
      dir.path(), "Android", {{"config", {}}, {"audio", {"config"}}, {"ui/atlas", {"audio"}}},
      &error))
      << error;

  auto bundle = engine::AssetBundle::LoadFromFile(dir / "Android");
  ASSERT_TRUE(bundle);
  // The manifest travels as the single asset of an ordinary bundle, under this fixed name.
  EXPECT_EQ(bundle->GetAllAssetNames(), std::vector<std::string>{"AssetBundleManifest"});
  auto manifest = bundle->LoadManifest();
  ASSERT_TRUE(manifest);
  EXPECT_EQ(manifest->GetAllAssetBundles(),
            (std::vector<std::string>{"config", "audio", "ui/atlas"}));
  // The hash is the lower-case MD5 of the complete bundle file, not of the assets inside it.
  EXPECT_EQ(manifest->GetAssetBundleHash("audio"),
            engine::Md5HexLower(*engine::files::ReadAll(dir / "audio")));
  EXPECT_EQ(manifest->GetAssetBundleHash("missing"), "");
  EXPECT_EQ(manifest->GetDirectDependencies("ui/atlas"), std::vector<std::string>{"audio"});
  // ui/atlas names only audio itself; config is added by following audio's own list, and the
  // nearer dependency comes first.
  EXPECT_EQ(manifest->GetAllDependencies("ui/atlas"),
            (std::vector<std::string>{"audio", "config"}));
  // The generic getter hands out the same manifest.
  EXPECT_EQ(bundle->LoadAsset("AssetBundleManifest").manifest(), manifest);
}

// The three failures are a bundle file that does not exist, a bundle name that leaves the folder
// and a manifest name that does. None of them may leave a manifest behind.
TEST(BundleManifest, UnreadableBundleOrUnsafeNameFails) {
  tessaro::test::TempDir dir;
  std::string error;
  EXPECT_FALSE(rt::bundles::WriteManifestBundle(dir.path(), "Android", {{"missing", {}}}, &error));
  EXPECT_FALSE(rt::bundles::WriteManifestBundle(dir.path(), "Android", {{"../x", {}}}, &error));
  EXPECT_FALSE(rt::bundles::WriteManifestBundle(dir.path(), "../Android", {}, &error));
  EXPECT_FALSE(engine::files::Exists(dir / "Android"));
}

TEST(BundleManifest, ParseRefusesUnsafeNamesAndMalformedText) {
  const std::string hash(32, 'a');
  tessaro::test::LogCapture log;
  // Two unsafe names are skipped and the third entry is kept. Its dependencies "a" and "b" are not
  // listed as bundles themselves, which does not make the text invalid.
  auto m = AssetBundleManifest::Parse(R"({"bundles":[{"name":"../../evil","hash":")" + hash +
                                          R"("},{"name":"/abs","hash":")" + hash +
                                          R"("},{"name":"ok","hash":")" + std::string(32, 'B') +
                                          R"(","dependencies":["a","b"]}]})",
                                      "test");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->GetAllAssetBundles(), std::vector<std::string>{"ok"});
  EXPECT_EQ(m->GetAssetBundleHash("ok"), std::string(32, 'b'));  // kept lower-case
  EXPECT_TRUE(log.Contains("'../../evil' refused"));

  // In turn: no JSON, an array at the root, `bundles` as an object, an entry without a name, a
  // hash of 3 characters instead of 32, and the same name twice. Each gives null, not a partial
  // manifest.
  const char* malformed[] = {
      "not json",
      "[]",
      R"({"bundles":{}})",
      R"({"bundles":[{"hash":"x"}]})",
      R"({"bundles":[{"name":"a","hash":"123"}]})",
      (R"({"bundles":[{"name":"a","hash":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},)"
       R"({"name":"a","hash":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"}]})"),
  };
  for (const char* text : malformed) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(AssetBundleManifest::Parse(text, "test"));
  }
}

// From a the walk meets b, then b's c and a. The c entry leads back to b, which was visited, and a
// is the start and is not its own dependency, so b and c remain, once each.
TEST(BundleManifest, DependencyCyclesAreCut) {
  AssetBundleManifest m;
  const std::string h(32, '0');
  m.Add({"a", h, {"b"}});
  m.Add({"b", h, {"c", "a"}});
  m.Add({"c", h, {"b"}});
  EXPECT_EQ(m.GetAllDependencies("a"), (std::vector<std::string>{"b", "c"}));
}

}  // namespace
