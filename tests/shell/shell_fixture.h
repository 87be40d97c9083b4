// A data tree with the two game scenes cut down to what the shell needs.
#pragma once

#include "board/pemi_data_manager.h"
#include "framework/scene_controller.h"
#include "rewards/hd_data_manager.h"
#include "tests/support/engine_fixture.h"

namespace tessaro::test {

class ShellTest : public EngineTest {
 protected:
  // The scene controller is process-wide: each test starts, and leaves, without a scene. The
  // HUD loads the level and reward records; each test gets its own, in its own folder.
  void SetUp() override {
    Norvane::SceneController::Instance().Reset();
    Release();
    EngineTest::SetUp();
  }
  void TearDown() override {
    EngineTest::TearDown();
    Norvane::SceneController::Instance().Reset();
    Release();
  }
  static void Release() {
    Pemi_DataManager::ReleaseInstance();
    HD_DataManager::ReleaseInstance();
  }
  rt::EngineOptions MakeOptions() override {
    auto o = EngineTest::MakeOptions();
    o.assetsDir = data_.path() + "/assets";
    WriteResource(o.assetsDir, "Scenes/GameLoader.json", R"({"name":"GameLoader","roots":[
      {"name":"Loader","components":[{"type":"Lumo.GameLoader"}]}]})");
    WriteResource(o.assetsDir, "Scenes/GameScene.json", R"({"name":"GameScene","roots":[
      {"name":"Loader","components":[{"type":"Lumo.GameLoader"}]},
      {"name":"Main","components":[{"type":"MainHost","m_tranCanvas":{"ref":"Canvas"}}],
       "children":[{"name":"Canvas","children":[{"name":"Normal"},{"name":"Window"},{"name":"Tips"}]}]}]})");
    WriteResource(o.assetsDir, "Scenes/Plain.json", R"({"name":"Plain","roots":[
      {"name":"Loader","components":[{"type":"Lumo.GameLoader"}]}]})");
    WriteResource(o.assetsDir, "Panel_New/Panel_Game.json", R"({"name":"Panel_Game"})");
    // The framework's panel manager loads its mask as soon as the registry starts it.
    WriteResource(o.assetsDir, "FrameworkPrefabs/UIMask.json", R"({"name":"UIMask"})");
    WriteResource(o.assetsDir, "Panel_New/Panel_GameOver.json", R"({"name":"Panel_GameOver"})");
    return o;
  }
};

}  // namespace tessaro::test
