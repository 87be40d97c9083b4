// tests/rewards/board_ui_fixture.h: the board's test scene with the game's own panel templates,
// the canvas laid out as in the game (reference size, stretched panel levels), the UI pictures
// and the framework's mask from the build's data tree, and the ad layer on the stand-in SDK.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "engine/json.h"
#include "engine/node.h"
#include "engine/paths.h"
#include "engine/scene.h"
#include "engine/ui_graphics.h"
#include "engine/ui_widgets.h"
#include "framework/scene_controller.h"
#include "platform/jh_ad_manager.h"
#include "services/deployment_settings.h"
#include "tests/board/board_scene.h"
#include "tests/ui/scene_fixture.h"

namespace rewards_test {

class BoardUiTest : public board_test::BoardSceneTest {
 protected:
  // Copies the named templates of assets/Resources/Panel_New into this test's tree.
  void UsePanels(std::initializer_list<const char*> names) {
    for (const char* name : names)
      std::filesystem::copy_file(
          TESSARO_SOURCE_DIR "/assets/Resources/Panel_New/" + std::string(name) + ".json",
          assets_.path() + "/Resources/Panel_New/" + name + ".json",
          std::filesystem::copy_options::overwrite_existing);
  }
  void SetUp() override {
    BoardSceneTest::SetUp();
    const std::string scenePath = assets_.path() + "/Resources/Scenes/GameScene.json";
    engine::Json scene = engine::Json::parse(*engine::files::ReadAll(scenePath));
    for (auto& root : scene["roots"])
      if (root["name"] == "Canvas") {
        root["components"].push_back({{"type", "CanvasScaler"},
                                      {"referenceResolution", {1080, 2340}},
                                      {"matchWidthOrHeight", 1}});
        for (auto& level : root["children"]) {
          level["layer"] = "UI";
          level["rect"] = {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"size", {0, 0}}};
        }
      }
    engine::files::WriteAtomic(scenePath, scene.dump());
    for (const char* dir : {"UI", "FrameworkPrefabs"})
      std::filesystem::create_directory_symlink(TESSARO_DATA_DIR "/Resources/" + std::string(dir),
                                                assets_.path() + "/Resources/" + dir);
  }
  void TearDown() override {
    Norvane::SceneController::Instance().Reset();
    if (ads_) {
      JHADManager::ReleaseInstance();
      unsetenv("TESSARO_AD_APP_KEY");
    }
    BoardSceneTest::TearDown();
  }
  // The board's scene at `level` with its logical scene, as the game's loader leaves it: timers
  // and routines run, the framework's panels go to the scene's canvas.
  void StartGame(int level) {
    StartAtLevel(level);
    auto& scenes = Norvane::SceneController::Instance();
    scenes.AttachScene("GameScene");
    engine::Node* host = engine::Node::Create("SceneHost");
    scenes.CurScene()->SetSceneRoutine(host->AddBehaviour<Norvane::SceneRoutineHost>());
    host->AddBehaviour<tessaro::test::SceneTicker>();
    scenes.CurScene()->Init();
    Step();
  }
  // Call before the scene starts: the ad SDK gets an app key.
  void EnableAds() {
    ads_ = true;
    setenv("TESSARO_AD_APP_KEY", "a1b2c3d4e5f6a7b8c9d0e1f2a3b4c5d6", 1);
    Lumo::DeploymentSettings::Reload();
    JHADManager::ReleaseInstance();
  }
  // Once the scene runs: starts the ad layer and waits until a video is loaded.
  void StartAds() {
    JHADManager::Instance().Init();
    Run(0.7f);
    ASSERT_TRUE(JHADManager::Instance().rewardAd.IsLoaded());
  }
  engine::Node* Find(const std::string& path) { return engine::FindNode(path); }
  void TapNode(const std::string& path) {
    engine::Node* n = Find(path);
    ASSERT_NE(n, nullptr) << path;
    engine::ui::ForceLayout();
    auto centre = engine::ui::ScreenCenter(*n);
    ASSERT_TRUE(centre) << path;
    Tap(*centre);
  }
  void Click(const std::string& path) {
    engine::Node* n = Find(path);
    ASSERT_NE(n, nullptr) << path;
    n->GetBehaviour<engine::Button>()->onClick.Invoke();
  }

 private:
  bool ads_ = false;
};

}  // namespace rewards_test
