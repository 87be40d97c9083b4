// The remote bundle update against the dev server's asset folder: first install, nothing new,
// a changed, a corrupted and a badly named bundle, and broken manifests.
#include "services/asset_download.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/paths.h"
#include "runtime/bundles/bundle_pack.h"
#include "services/assets_manager.h"
#include "tests/services/dev_server_fixture.h"

namespace {

namespace fs = std::filesystem;
using Lumo::AssetDownload;

class AssetDownloadTest : public tessaro::test::DevServerTest {
 protected:
  std::string ServerDir() { return data_.path() + "/server/assets/Android"; }
  std::string CacheDir() { return engine::Paths::persistentDataPath() + "/AssetBundle/Android"; }

  // A bundle on the server holding one text entry.
  void Publish(const std::string& name, const std::string& text) {
    ASSERT_TRUE(rt::bundles::PackEntries({{"Assets/x.txt", text}}, ServerDir() + "/" + name));
  }
  void PublishManifest(const std::vector<std::string>& names) {
    std::vector<rt::bundles::ManifestBundle> list;
    for (auto& n : names) list.push_back({n, {}});
    std::string error;
    ASSERT_TRUE(rt::bundles::WriteManifestBundle(ServerDir(), "Android", list, &error)) << error;
  }
  // A manifest bundle written by hand, for names the packer itself refuses.
  void PublishRawManifest(const nlohmann::json& bundles) {
    ASSERT_TRUE(rt::bundles::PackEntries(
        {{"AssetBundleManifest", nlohmann::json{{"bundles", bundles}}.dump()}},
        ServerDir() + "/Android"));
  }
  std::string Cached(const std::string& name) {
    auto bytes = engine::files::ReadAll(CacheDir() + "/" + name);
    if (!bytes) return "";
    auto b = engine::AssetBundle::LoadFromMemory(*bytes, name);
    auto t = b ? b->LoadText("Assets/x.txt") : nullptr;
    return t ? t->text() : "";
  }

  struct Outcome {
    bool done = false;
    bool ok = false;
    std::string why;
    std::vector<std::string> counts;  // "index/total name" before each file
    bool manifestAtSuccess = true;
  };
  Outcome Update() {
    Outcome o;
    AssetDownload d;
    d.SetBaseUrl("http://127.0.0.1:" + std::to_string(port) + "/");
    d.SetFileCountProgressCallback([&](int i, int n, const std::string& name) {
      o.counts.push_back(std::to_string(i) + "/" + std::to_string(n) + " " + name);
    });
    d.Start(
        [&] {
          o.done = o.ok = true;
          o.manifestAtSuccess = fs::exists(CacheDir() + "/Android");
        },
        [&](const std::string& why) {
          o.done = true;
          o.why = why;
        });
    EXPECT_TRUE(StepUntil([&] { return o.done; }));
    Step(1);
    return o;
  }
  int Downloads(const std::string& name) {
    std::string log = ServerLog(), needle = "GET /AssetBundle/Android/" + name + " 200";
    int n = 0;
    for (size_t at = log.find(needle); at != std::string::npos; at = log.find(needle, at + 1)) ++n;
    return n;
  }
};

TEST_F(AssetDownloadTest, FirstInstallThenOnlyWhatChanged) {
  Publish("audio", "a1");
  Publish("sub/config", "c1");
  PublishManifest({"audio", "sub/config"});
  Outcome first = Update();
  ASSERT_TRUE(first.ok) << first.why;
  EXPECT_EQ(first.counts, (std::vector<std::string>{"1/1 Android", "0/2 audio", "1/2 sub/config"}));
  // The manifest is saved only after the success callback has run.
  EXPECT_FALSE(first.manifestAtSuccess);
  EXPECT_TRUE(fs::exists(CacheDir() + "/Android"));
  EXPECT_EQ(Cached("audio"), "a1");
  EXPECT_EQ(Cached("sub/config"), "c1");

  Outcome same = Update();
  EXPECT_TRUE(same.ok);
  EXPECT_TRUE(same.counts.empty());
  EXPECT_EQ(Downloads("audio"), 1);

  // audio changes, config is dropped from the manifest: only audio comes again, config stays.
  Publish("audio", "a2");
  PublishManifest({"audio"});
  Outcome changed = Update();
  EXPECT_TRUE(changed.ok);
  EXPECT_EQ(changed.counts, (std::vector<std::string>{"0/1 audio"}));
  EXPECT_EQ(Cached("audio"), "a2");
  EXPECT_EQ(Cached("sub/config"), "c1");

  // The next start reads the updated copy wherever the game asks for the bundle.
  Restart();
  AssetDownload::UseCachedBundles();
  auto audio = Lumo::AssetsManager::Instance().Load("audio");
  ASSERT_TRUE(audio);
  auto text = audio->LoadText("Assets/x.txt");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text(), "a2");
  // The table is process-wide; leave it empty for the next test and for the exit.
  Lumo::AssetsManager::Instance().RemoveAllAssetBundle();
}

TEST_F(AssetDownloadTest, TamperedBundleIsRefusedAndTheOldOneKept) {
  Publish("audio", "a1");
  PublishManifest({"audio"});
  ASSERT_TRUE(Update().ok);
  std::string savedManifest = *engine::files::ReadAll(CacheDir() + "/Android");

  Publish("audio", "a2");
  PublishManifest({"audio"});
  // Someone swaps the bundle after the manifest was made.
  Publish("audio", "evil");
  Outcome o = Update();
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.why, "file content is invalid:audio");
  EXPECT_EQ(Cached("audio"), "a1");
  EXPECT_EQ(*engine::files::ReadAll(CacheDir() + "/Android"), savedManifest);
  for (auto& e : fs::directory_iterator(CacheDir()))
    EXPECT_TRUE(e.path().filename() == "audio" || e.path().filename() == "Android") << e.path();
}

TEST_F(AssetDownloadTest, NamesOutsideTheCacheAreNeverWritten) {
  Publish("audio", "a1");
  std::string hash = rt::bundles::FileMd5(ServerDir() + "/audio");
  // The server would even have something to give for the escaping name.
  fs::create_directories(data_.path() + "/server/assets");
  PublishRawManifest({{{"name", "../../escape"}, {"hash", hash}},
                      {{"name", "a b"}, {"hash", hash}},
                      {{"name", "sub/./x"}, {"hash", hash}},
                      {{"name", "audio"}, {"hash", hash}}});
  Outcome o = Update();
  ASSERT_TRUE(o.ok) << o.why;
  EXPECT_EQ(o.counts, (std::vector<std::string>{"1/1 Android", "0/1 audio"}));
  EXPECT_EQ(Cached("audio"), "a1");
  EXPECT_FALSE(fs::exists(engine::Paths::persistentDataPath() + "/escape"));
  EXPECT_FALSE(fs::exists(CacheDir() + "/a b"));
}

TEST_F(AssetDownloadTest, BrokenManifests) {
  Publish("audio", "a1");
  // A downloaded manifest that is no bundle at all.
  fs::create_directories(ServerDir());
  std::ofstream(ServerDir() + "/Android") << "not a zip";
  Outcome bad = Update();
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(bad.why, "manifest is invalid");
  EXPECT_FALSE(fs::exists(CacheDir() + "/Android"));

  // A broken local manifest is dropped and the run installs afresh.
  PublishManifest({"audio"});
  fs::create_directories(CacheDir());
  std::ofstream(CacheDir() + "/Android") << "garbage";
  Outcome fresh = Update();
  ASSERT_TRUE(fresh.ok) << fresh.why;
  EXPECT_EQ(fresh.counts, (std::vector<std::string>{"1/1 Android", "0/1 audio"}));
  EXPECT_EQ(Cached("audio"), "a1");
}

TEST_F(AssetDownloadTest, MissingBundleStopsTheRunAndTheNextRunRepeatsIt) {
  Publish("a", "1");
  Publish("b", "2");
  PublishManifest({"a", "b"});
  fs::remove(ServerDir() + "/b");
  Outcome o = Update();
  EXPECT_FALSE(o.ok);
  EXPECT_FALSE(o.why.empty());
  EXPECT_EQ(Cached("a"), "1");
  EXPECT_FALSE(fs::exists(CacheDir() + "/Android"));
  Publish("b", "2");
  Outcome again = Update();
  ASSERT_TRUE(again.ok) << again.why;
  EXPECT_EQ(again.counts, (std::vector<std::string>{"1/1 Android", "0/2 a", "1/2 b"}));
}

}  // namespace
