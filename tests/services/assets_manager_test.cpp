/*
 * Checks how the bundle manager finds bundles, keeps one per key in its table and drops them, for
 * direct and asynchronous loads. Each test writes small real bundle files whose text tells which
 * copy was read. The table belongs to a process-wide singleton, so it is emptied before and after
 * each test. Asynchronous loads need the scene's routine host and advancing frames to finish.
 */
#include "services/assets_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/node.h"
#include "engine/paths.h"
#include "framework/routine_manager.h"
#include "framework/scene_controller.h"
#include "framework/uniform_scene.h"
#include "runtime/bundles/bundle_pack.h"
#include "tests/support/engine_fixture.h"

using Lumo::AssetsManager;
using tessaro::test::LogCapture;

namespace {

// Two small bundles "notes" (packaged and cached copies) and "extra" (packaged only), and a
// scene with a routine host for the asynchronous loads.
class AssetsManagerTest : public tessaro::test::OwnDataTreeTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // An entry left by an earlier test would answer a load in place of the files packed below.
    assets().RemoveAllAssetBundle();
    Pack(assets().PackagedPath("notes"), "packaged");
    Pack(assets().CachePath("notes"), "cached");
    // Without a cached copy, this one makes PowerLoad fall back to the packaged folder.
    Pack(assets().PackagedPath("extra"), "extra");
    auto& sc = Norvane::SceneController::Instance();
    sc.AttachScene<Norvane::GameScene>();
    sc.CurScene()->SetSceneRoutine(
        engine::Node::Create("Routines")->AddBehaviour<Norvane::SceneRoutineHost>());
  }
  void TearDown() override {
    assets().RemoveAllAssetBundle();
    EngineTest::TearDown();
  }
  // Frames until `done` holds; the loads read their files on a worker thread.
  bool StepUntil(const std::function<bool()>& done) {
    // Step lets the routines advance and the sleep gives the worker time. After 500 rounds, at
    // least a second, the wait gives up and the caller's assertion fails.
    for (int i = 0; i < 500 && !done(); ++i) {
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  static AssetsManager& assets() { return AssetsManager::Instance(); }
  // A failed ASSERT here leaves only this helper: the failure is recorded, but the calling test
  // goes on.
  static void Pack(const std::string& file, const std::string& text) {
    std::string err;
    ASSERT_TRUE(rt::bundles::PackEntries({{"Assets/note.txt", text}}, file, &err)) << err;
  }
  static std::string Note(const engine::AssetBundlePtr& b) {
    auto t = b ? b->LoadText("Assets/note.txt") : nullptr;
    return t ? t->text() : "(none)";
  }
};

TEST_F(AssetsManagerTest, OneCopyPerKeyWhicheverFolderItCameFrom) {
  auto first = assets().Load("notes");
  EXPECT_EQ(assets().Load("notes"), first);
  EXPECT_EQ(assets().LoadCache("notes"), first) << "the same key: the packaged copy answers";
  EXPECT_EQ(Note(first), "packaged");

  assets().RemoveAssetBundle(assets().PackagedPath("notes"));  // a path is not a key
  EXPECT_EQ(assets().allAssetBundle().count("notes"), 1u);
  // The text is held across the removal to show that a live pointer does not keep the content.
  auto text = first->LoadText("Assets/note.txt");
  assets().RemoveAssetBundle("notes");
  EXPECT_TRUE(assets().allAssetBundle().empty());
  EXPECT_TRUE(text->text().empty()) << "removing unloads the assets taken from it";
  // With the key free again, PowerLoad prefers the cached copy, where Load took the packaged one.
  EXPECT_EQ(Note(assets().PowerLoad("notes")), "cached");

  LogCapture log;
  EXPECT_EQ(Note(assets().PowerLoad("extra")), "extra");
  // The cache is tried first, so this error is logged even though the load then succeeds.
  EXPECT_TRUE(log.Contains("Load AssetBundle failed : " + assets().CachePath("extra")));
  EXPECT_EQ(assets().GetTextAsset("extra", "Assets/note.txt")->text(), "extra");
  EXPECT_EQ(assets().GetTextAsset("nothing", "Assets/note.txt"), nullptr);
}

TEST_F(AssetsManagerTest, HostileBundleNamesAreRefusedInEveryLoad) {
  // A file the names below would reach if they were taken as they stand.
  Pack(engine::Paths::streamingAssetsPath() + "/AssetBundle/outside", "outside");
  for (const char* name : {"../outside", "a/../../outside", "./notes", "/etc/passwd", ""}) {
    SCOPED_TRACE(name);
    LogCapture log;
    EXPECT_EQ(assets().Load(name), nullptr);
    EXPECT_EQ(assets().LoadCache(name), nullptr);
    // This call takes a full path, so the bad part has to be noticed inside it and not just in a
    // bare name.
    EXPECT_EQ(assets().LoadAssetBundle(assets().PackagedPath(name)), nullptr);
    bool called = false;
    // Starts as a real bundle, so a null afterwards can only have come from the callback.
    engine::AssetBundlePtr got =
        std::make_shared<engine::AssetBundle>("x", std::vector<engine::AssetBundle::Entry>{});
    assets().LoadAsync(
        name,
        [&](const engine::AssetBundlePtr& b) {
          called = true;
          got = b;
        },
        false);
    // No frame was stepped, so a refused name must be answered inside the call.
    EXPECT_TRUE(called);
    EXPECT_EQ(got, nullptr);
    // Four loads were tried for this name, so at least four errors are expected.
    EXPECT_GE(log.Count(engine::LogLevel::Error), 4);
  }
  EXPECT_TRUE(assets().allAssetBundle().empty());
}

TEST_F(AssetsManagerTest, AsyncLoadsKeepOrDropTheirBundleAndRacesKeepTheFirst) {
  std::vector<std::string> seen;
  // The callback turns the bundle into text at once, so the check does not depend on the bundle
  // staying loaded afterwards.
  assets().LoadAsync(
      "extra", [&](const engine::AssetBundlePtr& b) { seen.push_back(Note(b)); }, true);
  assets().LoadAsync(
      "missing", [&](const engine::AssetBundlePtr& b) { seen.push_back(Note(b)); }, false);
  ASSERT_TRUE(StepUntil([&] { return seen.size() == 2; }));
  // The missing file answers in the routine's first step, the real one when its worker is done.
  EXPECT_EQ(seen, (std::vector<std::string>{"(none)", "extra"}));
  EXPECT_TRUE(assets().allAssetBundle().empty()) << "unLoad true leaves the table alone";

  // Both loads start before a frame is stepped, so neither finds the key in the table and each
  // reads its own file.
  engine::AssetBundlePtr a, b;
  assets().LoadAsync(
      "notes", [&](const engine::AssetBundlePtr& x) { a = x; }, false);
  assets().LoadCacheAsync(
      "notes", [&](const engine::AssetBundlePtr& x) { b = x; }, false);
  ASSERT_TRUE(StepUntil([&] { return a && b; }));
  ASSERT_EQ(assets().allAssetBundle().count("notes"), 1u);
  engine::AssetBundlePtr kept = assets().allAssetBundle().at("notes");
  // Either worker may finish first, so the loser is worked out from the table. Its callback still
  // received a bundle, but that one ends up unloaded.
  engine::AssetBundlePtr lost = kept == a ? b : a;
  EXPECT_NE(kept, lost);
  EXPECT_TRUE(lost->unloaded());
  EXPECT_FALSE(kept->unloaded());

  // Loaded already: the callback runs inside the call with the table's bundle.
  engine::AssetBundlePtr now;
  assets().LoadAsync(
      "notes", [&](const engine::AssetBundlePtr& x) { now = x; }, true);
  EXPECT_EQ(now, kept);
  // The last call passed unLoad as true, which must not unload a bundle that the table already
  // held.
  EXPECT_FALSE(kept->unloaded());
}

}  // namespace
