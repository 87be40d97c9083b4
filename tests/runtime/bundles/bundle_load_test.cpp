/*
 * Packs small archives into a temporary folder and reads them back through AssetBundle, by file,
 * by memory and by asynchronous load. The fixture's SetUp writes one good bundle holding a sound
 * and a text, and the cases that need another content pack or damage their own. Asynchronous loads
 * finish only while frames run, so those cases step the engine and then look at the operation. The
 * rest covers asset sharing, the two kinds of unload, refused entry names and contents that cannot
 * be decoded.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>

#include "engine/behaviour.h"
#include "engine/bundle.h"
#include "engine/node.h"
#include "engine/paths.h"
#include "runtime/bundles/bundle_pack.h"
#include "tests/runtime/audio/sound_fixture.h"
#include "tests/runtime/net/step_until.h"
#include "tests/support/engine_fixture.h"

namespace {

using engine::AssetBundle;
using engine::AssetBundlePtr;

class BundleLoadTest : public tessaro::test::EngineTest {
 protected:
  // Runs engine frames until `done` holds and gives false if it never did, so callers wrap it in
  // ASSERT_TRUE before they use the result.
  template <class F>
  bool StepUntil(F done) {
    return tessaro::test::StepUntil([this] { Step(); }, done);
  }
  // The base SetUp comes first, as the engine has to exist before a test loads anything. The sound
  // sorts before the text by name as well as in the list, and the LoadAllAssets check counts on
  // that order.
  void SetUp() override {
    EngineTest::SetUp();
    path_ = dir_ / "audio";
    wav_ = tessaro::test::EncodeWav(tessaro::test::Tone(0.5, 22050, 1), 22050, 1);
    ASSERT_TRUE(rt::bundles::PackEntries(
        {{"Assets/Audio/heCheng.wav", wav_}, {"Assets/Config/level.csv", "id\n1\n"}}, path_));
  }
  // The stream is a temporary, so it is flushed and closed at the end of its statement and the
  // file is complete before its path is handed back.
  std::string Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return dir_ / name;
  }

  tessaro::test::TempDir dir_;
  std::string path_;
  std::string wav_;
};

TEST_F(BundleLoadTest, SyncLoadGivesEachAssetOnceAndShared) {
  AssetBundlePtr b = AssetBundle::LoadFromFile(path_);
  ASSERT_TRUE(b);
  auto clip = b->LoadAudioClip("Assets/Audio/heCheng.wav");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->name(), "heCheng.wav");
  EXPECT_NEAR(clip->length(), 0.5f, 1e-3f);
  // Equal pointers, not equal contents: the second request, and the generic getter after it, must
  // return the clip that was already decoded.
  EXPECT_EQ(b->LoadAudioClip("Assets/Audio/heCheng.wav"), clip);
  EXPECT_EQ(b->LoadAsset("Assets/Audio/heCheng.wav").clip(), clip);
  // Asked for as another kind, or absent: null, nothing logged.
  tessaro::test::LogCapture log;
  EXPECT_FALSE(b->LoadText("Assets/Audio/heCheng.wav"));
  EXPECT_FALSE(b->LoadAsset("Assets/Audio/missing.mp3"));
  EXPECT_FALSE(b->Contains("Assets/Audio/missing.mp3"));
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);

  std::vector<engine::Asset> all = b->LoadAllAssets();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].clip(), clip);
  ASSERT_TRUE(all[1].text());
  EXPECT_EQ(all[1].text()->text(), "id\n1\n");
}

// Unload(false) closes the bundle but leaves assets already taken usable; Unload(true) empties
// them too. The holders' shared pointers stay valid either way, which is why clip2 can still be
// asked for its frames.
TEST_F(BundleLoadTest, UnloadKeepsOrEmptiesTheTakenAssets) {
  AssetBundlePtr keep = AssetBundle::LoadFromFile(path_);
  auto clip = keep->LoadAudioClip("Assets/Audio/heCheng.wav");
  auto text = keep->LoadText("Assets/Config/level.csv");
  keep->Unload(false);
  EXPECT_TRUE(keep->unloaded());
  EXPECT_FALSE(keep->LoadText("Assets/Config/level.csv"));
  EXPECT_GT(clip->frames(), 0);
  EXPECT_EQ(text->text(), "id\n1\n");

  // The same file is loaded a second time after the first bundle was unloaded, so its clip and
  // text are new objects and emptying them must not touch the earlier ones.
  AssetBundlePtr drop = AssetBundle::LoadFromFile(path_);
  auto clip2 = drop->LoadAudioClip("Assets/Audio/heCheng.wav");
  auto text2 = drop->LoadText("Assets/Config/level.csv");
  drop->Unload(true);
  EXPECT_TRUE(clip2->unloaded());
  EXPECT_EQ(clip2->frames(), 0);
  EXPECT_EQ(text2->text(), "");
  EXPECT_GT(clip->frames(), 0);  // the first bundle's assets are its own
}

TEST_F(BundleLoadTest, AsyncLoadCompletesOnTheMainThreadInAFrame) {
  auto op = AssetBundle::LoadFromFileAsync(path_);
  AssetBundlePtr seen;
  int calls = 0;
  // The callback captures locals by reference, so the operation has to complete while this test
  // body is still running.
  op->SetCompleted([&](const AssetBundlePtr& b) {
    seen = b;
    ++calls;
  });
  EXPECT_FALSE(op->isDone());  // completion happens inside a frame, never in the call
  ASSERT_TRUE(StepUntil([&] { return op->isDone(); }));
  EXPECT_EQ(calls, 1);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen, op->bundle());
  EXPECT_TRUE(seen->LoadAudioClip("Assets/Audio/heCheng.wav"));
  // A callback added after completion runs at once.
  op->SetCompleted([&](const AssetBundlePtr&) { ++calls; });
  EXPECT_EQ(calls, 2);
}

// A seeded run (the fixture's engine is seeded) ends every load on the frame after it was
// queued, however long the worker takes, so that replays see bundles arrive on the same frame.
TEST_F(BundleLoadTest, ASeededRunEndsEachLoadOnTheNextFrame) {
  // Twenty rounds of four parallel loads give a slow worker many chances to miss its frame; a
  // single load could pass by luck.
  for (int round = 0; round < 20; ++round) {
    std::vector<std::shared_ptr<engine::BundleLoadOperation>> ops;
    for (int i = 0; i < 4; ++i) ops.push_back(AssetBundle::LoadFromFileAsync(path_));
    // Exactly one frame. StepUntil would hide a load that came a frame late.
    Step(1);
    for (auto& op : ops) ASSERT_TRUE(op->isDone()) << "round " << round;
  }
}

// Loads a bundle from a coroutine started in Start. `path` is assigned after AddBehaviour returns,
// so Start has to run later, in a frame, and not while the behaviour is being added.
struct Loader : engine::Behaviour {
  std::string path;
  AssetBundlePtr bundle;
  bool resumed = false;
  engine::Routine Load() {
    auto op = AssetBundle::LoadFromFileAsync(path);
    // The routine is suspended here until the load ends. `bundle` is stored before `resumed` is
    // set, so whoever sees `resumed` can read the bundle.
    co_await op;
    bundle = op->bundle();
    resumed = true;
  }
  void Start() override { StartRoutine(Load()); }
};

TEST_F(BundleLoadTest, RoutineAwaitsAnAsyncLoad) {
  auto* loader = engine::Node::Create("loader")->AddBehaviour<Loader>();
  loader->path = path_;
  ASSERT_TRUE(StepUntil([&] { return loader->resumed; }));
  ASSERT_TRUE(loader->bundle);
  EXPECT_TRUE(loader->bundle->Contains("Assets/Config/level.csv"));
}

// Each broken input must fail the same way by both routes: a null bundle with one logged error
// naming the path when loaded at once, and a null bundle with an error text on the operation when
// loaded asynchronously.
TEST_F(BundleLoadTest, BadArchivesGiveNullAndOneClearError) {
  std::string good = *engine::files::ReadAll(path_);
  std::string flipped = good;
  // Damages one byte of the text entry if its bytes are found as they are in the archive,
  // otherwise the middle byte. XOR with a non-zero value is sure to change it: 'i' is 0x69, and
  // 0x69 ^ 0x5A gives 0x33, '3'.
  flipped[good.find("id\n1\n") != std::string::npos ? good.find("id\n1\n") : good.size() / 2] ^=
      0x5A;
  struct Case {
    const char* name;
    std::string path;
  };
  // The files are written while this table is built. A zip closes with an end record of at least
  // 22 bytes, so dropping the last 10 bytes leaves that record incomplete although the entries are
  // whole.
  const Case cases[] = {
      {"missing", dir_ / "missing"},
      {"a folder", dir_.path()},
      {"empty", Write("empty", "")},
      {"not a zip", Write("text", "just some text, not an archive at all")},
      {"truncated", Write("truncated", good.substr(0, good.size() / 2))},
      {"cut before the end record", Write("cut", good.substr(0, good.size() - 10))},
      {"damaged entry", Write("flipped", flipped)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tessaro::test::LogCapture log;
    EXPECT_FALSE(AssetBundle::LoadFromFile(c.path));
    // Counted before the asynchronous load starts, so that whatever the second route logs does not
    // add to the one error expected here.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(c.path));

    auto op = AssetBundle::LoadFromFileAsync(c.path);
    ASSERT_TRUE(StepUntil([&] { return op->isDone(); }));
    EXPECT_FALSE(op->bundle());
    EXPECT_FALSE(op->error().empty());
  }
}

// Archives with hostile names cannot come from our packer; build one by hand.
std::string ArchiveWith(const std::vector<std::pair<std::string, std::string>>& entries,
                        const std::string& file) {
  int err = 0;
  // ZIP_TRUNCATE starts from an empty archive even if the file exists, so only the given entries
  // end up in it.
  zip_t* z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  for (const auto& [name, bytes] : entries) {
    // The last argument 0 means libzip does not take ownership of the buffer. The bytes are read
    // when the archive is closed, so `entries` must stay alive and unchanged until zip_close.
    zip_source_t* s = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
    zip_file_add(z, name.c_str(), s, 0);
  }
  zip_close(z);
  return file;
}

// A refused entry costs only itself: the archive still opens and its one good name is listed.
// "Assets/../../evil.txt" begins inside Assets but climbs two levels and so ends above the root.
TEST_F(BundleLoadTest, AbsoluteAndDotDotEntriesAreRefused) {
  std::string file = ArchiveWith({{"../evil.txt", "x"},
                                  {"Assets/../../evil.txt", "x"},
                                  {"/abs.txt", "x"},
                                  {"Assets/ok.txt", "fine"}},
                                 dir_ / "hostile");
  // Capture begins before the load because the names are checked while the archive is opened.
  tessaro::test::LogCapture log;
  AssetBundlePtr b = AssetBundle::LoadFromFile(file);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->GetAllAssetNames(), std::vector<std::string>{"Assets/ok.txt"});
  EXPECT_FALSE(b->LoadAsset("../evil.txt"));
  // Three errors for three refused entries. The lookup just before adds none, so a refused name
  // behaves like an absent one.
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 3);
  EXPECT_TRUE(log.Contains("'../evil.txt' refused"));
}

// Packing and opening do not look at the contents, so both succeed here. The failure shows when an
// asset is asked for, and LoadAllAssets leaves such assets out.
TEST_F(BundleLoadTest, UndecodableAssetIsLoggedAndNull) {
  ASSERT_TRUE(rt::bundles::PackEntries(
      {{"Assets/Audio/bad.mp3", "not a sound"}, {"Assets/UI/Panel.prefab", "{broken"}},
      dir_ / "bad"));
  AssetBundlePtr b = AssetBundle::LoadFromFile(dir_ / "bad");
  ASSERT_TRUE(b);
  tessaro::test::LogCapture log;
  EXPECT_FALSE(b->LoadAudioClip("Assets/Audio/bad.mp3"));
  EXPECT_FALSE(b->LoadTemplate("Assets/UI/Panel.prefab"));
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 3);  // the decoder's line, the bundle's two
  EXPECT_TRUE(log.Contains("Assets/UI/Panel.prefab"));
  EXPECT_TRUE(b->LoadAllAssets().empty());
}

TEST_F(BundleLoadTest, LoadFromMemoryAndTemplates) {
  std::string bytes;
  ASSERT_TRUE(rt::bundles::PackEntries(
      {{"Assets/UI/Panel.prefab", R"({"name":"Panel","children":[{"name":"btn"}]})"}},
      dir_ / "ui"));
  // The second argument names the bundle, since there is no path to take a name from.
  AssetBundlePtr b = AssetBundle::LoadFromMemory(*engine::files::ReadAll(dir_ / "ui"), "ui");
  ASSERT_TRUE(b);
  auto tmpl = b->LoadTemplate("Assets/UI/Panel.prefab");
  ASSERT_TRUE(tmpl);
  engine::Node* n = engine::Instantiate(tmpl);
  ASSERT_TRUE(n);
  EXPECT_EQ(n->name(), "Panel");
  EXPECT_TRUE(n->Find("btn"));
}

}  // namespace

namespace {

TEST_F(BundleLoadTest, PicturesAndAtlases) {
  engine::Image image;
  image.width = 8;
  image.height = 4;
  // 8 x 4 pixels of 4 bytes make 128 bytes, all set to 200.
  image.rgba.assign(8 * 4 * 4, 200);
  std::string png = engine::EncodePng(image);
  ASSERT_TRUE(rt::bundles::PackEntries(
      {{"Assets/UI/common.png", png},
       {"Assets/UI/common.atlas.json",
        R"({"texture":"Assets/UI/common.png","sprites":{"btn":{"rect":[0,0,4,4],)"
        R"("border":[1,1,1,1]},"dot":{"rect":[4,0,4,4],"pivot":[0,1]}}})"},
       {"Assets/UI/icon.png", png}},
      dir_ / "ui"));
  AssetBundlePtr b = AssetBundle::LoadFromFile(dir_ / "ui");
  ASSERT_TRUE(b);
  // The atlas's name drops the folder and the whole ".atlas.json" ending. Its texture is the same
  // object that LoadTexture gives for the picture.
  auto atlas = b->LoadSpriteAtlas("Assets/UI/common.atlas.json");
  ASSERT_TRUE(atlas);
  EXPECT_EQ(atlas->name(), "common");
  EXPECT_EQ(atlas->texture(), b->LoadTexture("Assets/UI/common.png"));
  auto sprites = atlas->GetSprites();
  ASSERT_EQ(sprites.size(), 2u);
  // Sprites handed out by an atlas carry "(Clone)" in their name, while GetSprite is asked with
  // the plain name from the JSON.
  EXPECT_EQ(sprites[0]->name, "btn(Clone)");
  EXPECT_EQ(sprites[0]->rect.width, 4);
  EXPECT_EQ(sprites[0]->border.x, 1);
  EXPECT_EQ(sprites[1]->name, "dot(Clone)");
  EXPECT_EQ(sprites[1]->rect.x, 4);
  EXPECT_EQ(sprites[1]->pivot.y, 1);
  EXPECT_EQ(atlas->GetSprite("dot")->name, "dot(Clone)");
  EXPECT_FALSE(atlas->GetSprite("missing"));

  // A picture without an atlas can be loaded as a sprite that covers it whole, here 8 x 4.
  auto sprite = b->LoadSprite("Assets/UI/icon.png");
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->rect.width, 8);
  EXPECT_EQ(sprite->texture->height(), 4);

  // The atlas's picture belongs to the atlas; the lone picture is an asset of its own.
  std::vector<engine::Asset> all = b->LoadAllAssets();
  // Three entries were packed but two assets come back, as common.png is reached through its
  // atlas.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_TRUE(all[0].atlas());
  EXPECT_EQ(all[1].name, "Assets/UI/icon.png");

  // Emptying reaches the picture inside the atlas too, although `atlas` is still held here.
  b->Unload(true);
  EXPECT_TRUE(atlas->texture()->pixels().empty());
}

}  // namespace

namespace {

TEST_F(BundleLoadTest, UnloadUnusedAssetsFreesOnlyWhatNobodyHolds) {
  AssetBundlePtr b = AssetBundle::LoadFromFile(path_);
  // The returned shared pointer is gone at the end of this statement, so the bundle's cache is the
  // clip's only owner. The weak pointer watches it without keeping it alive.
  std::weak_ptr<engine::AudioClip> dropped = b->LoadAudioClip("Assets/Audio/heCheng.wav");
  auto held = b->LoadText("Assets/Config/level.csv");
  ASSERT_FALSE(dropped.expired());  // the bundle still caches it
  AssetBundle::UnloadUnusedAssets();
  EXPECT_TRUE(dropped.expired());
  // The held text survived in the cache, so the same object comes back and not a second copy.
  EXPECT_EQ(b->LoadText("Assets/Config/level.csv"), held);
  EXPECT_TRUE(b->LoadAudioClip("Assets/Audio/heCheng.wav"));  // decoded again on demand
}

}  // namespace
