// The settings window from the game's own template, on the board's test scene.
#include "rewards/panel_setting.h"

#include <gtest/gtest.h>

#include "engine/device.h"
#include "engine/node.h"
#include "services/audio_manager.h"
#include "services/visrator.h"
#include "shell/data_manager.h"
#include "tests/rewards/board_ui_fixture.h"
#include "ui/ui_manager.h"

using engine::Node;

namespace {

constexpr const char* kPanel = "Canvas/PanelSettingsUI/imgBg/";

class SettingsTest : public rewards_test::BoardUiTest {
 protected:
  void SetUp() override {
    BoardUiTest::SetUp();
    UsePanels({"PanelSettingsUI"});
    Lumo::UIManager::Instance().ClearResourceCache();
  }
  void TearDown() override {
    Lumo::UIManager::Instance().ClearResourceCache();
    // The vibrator lives for the process: later tests find it on, as a first start does.
    Lumo::Visrator::Instance().SetIsOn(true);
    DataManager::ReleaseInstance();
    BoardUiTest::TearDown();
  }
  void Start() {
    StartGame(1);
    // As the loader does: the audio manager reads its switches before the game's first frame.
    Lumo::AudioManager::Instance();
    Step();
    Lumo::Visrator::Instance().Reload();  // this run's preference store
  }
  PanelSettingsUI* Open() {
    auto* panel = dynamic_cast<PanelSettingsUI*>(
        Lumo::UIManager::Instance().Create("Panel_New/PanelSettingsUI"));
    Run(0.5f);  // its opening effect
    return panel;
  }
  std::string Text(const std::string& path) {
    Node* n = Find(kPanel + path);
    return n ? n->GetBehaviour<engine::Text>()->text() : "<none>";
  }
  // The state a switch shows: its on-button or its off-button.
  bool ShowsOn(const std::string& row) {
    Node* on = Find(kPanel + row + "/switch/on");
    Node* off = Find(kPanel + row + "/switch/off");
    EXPECT_TRUE(on && off) << row;
    if (!on || !off) return false;
    EXPECT_NE(on->activeSelf(), off->activeSelf()) << row;
    return on->activeSelf();
  }
  void Toggle(const std::string& row) {
    TapNode(kPanel + row + (ShowsOn(row) ? "/switch/on" : "/switch/off"));
  }
};

TEST_F(SettingsTest, OpensWithTheStoredSwitchesAndTheLabels) {
  Start();
  Lumo::AudioManager::Instance().SetSwitchBGMAudio(false);
  ASSERT_NE(Open(), nullptr);
  EXPECT_FALSE(ShowsOn("rowMusic"));
  EXPECT_TRUE(ShowsOn("rowSound"));
  EXPECT_TRUE(ShowsOn("rowVibrate"));
  EXPECT_FALSE(Lumo::AudioManager::Instance().SwitchBGMAudio()) << "opening changed nothing";
  EXPECT_EQ(Text("text_id"), "ID:0") << "no login yet";
  EXPECT_EQ(Text("text_version"), "Version:" + engine::Device::appVersion());
  EXPECT_NE(engine::Device::appVersion(), "");

  // The framework's mask lies under it; the close button takes both away after the effect.
  EXPECT_NE(Lumo::UIManager::Instance().GetPanel("Panel_New/PanelSettingsUI")->maskNode(), nullptr);
  TapNode(std::string(kPanel) + "btnClose");
  EXPECT_NE(Find("Canvas/PanelSettingsUI"), nullptr) << "still closing";
  Run(0.5f);
  EXPECT_EQ(Find("Canvas/PanelSettingsUI"), nullptr);
  EXPECT_EQ(Find("Canvas/UIMask"), nullptr);

  DataManager::Instance()->SetUid(40213);
  Open();
  EXPECT_EQ(Text("text_id"), "ID:40213");
}

TEST_F(SettingsTest, SwitchesChangeTheSettingsAndSurviveARestart) {
  Start();
  Open();
  Toggle("rowMusic");
  Toggle("rowSound");
  Toggle("rowVibrate");
  EXPECT_FALSE(ShowsOn("rowMusic"));
  EXPECT_FALSE(Lumo::AudioManager::Instance().SwitchBGMAudio());
  EXPECT_FALSE(Lumo::AudioManager::Instance().SwitchEffectAudio());
  EXPECT_FALSE(Lumo::Visrator::Instance().IsOn());
  Toggle("rowMusic");
  EXPECT_TRUE(Lumo::AudioManager::Instance().SwitchBGMAudio()) << "and back on";
  Toggle("rowMusic");

  Restart();
  Lumo::UIManager::Instance().ClearResourceCache();
  Start();
  Open();
  EXPECT_FALSE(ShowsOn("rowMusic"));
  EXPECT_FALSE(ShowsOn("rowSound"));
  EXPECT_FALSE(ShowsOn("rowVibrate"));
  EXPECT_FALSE(Lumo::AudioManager::Instance().SwitchBGMAudio());
  EXPECT_FALSE(Lumo::Visrator::Instance().IsOn());
}

}  // namespace
