// The HUD on a small board scene, built from the game's own HUD template.
#include "rewards/panel_game.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "board/high_light_obj.h"
#include "board/pemi_data_manager.h"
#include "engine/ads.h"
#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/json.h"
#include "engine/node.h"
#include "engine/paths.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/ui_graphics.h"
#include "engine/ui_widgets.h"
#include "platform/jh_ad_manager.h"
#include "rewards/hd_data_manager.h"
#include "services/deployment_settings.h"
#include "shell/game_ui_manager.h"
#include "shell/main_manager.h"
#include "tests/rewards/board_ui_fixture.h"

using engine::Node;
using Pairo::Panel_Game;

namespace {

constexpr const char* kHud = "Canvas/Normal/Panel_Game/";

class HudTest : public rewards_test::BoardUiTest {
 protected:
  void SetUp() override {
    BoardUiTest::SetUp();
    UsePanels({"Panel_Game"});
  }
  Panel_Game& hud() { return *Pairo::UIManager::Instance().GetPanel<Panel_Game>(); }
  Node* Find(const std::string& path) { return BoardUiTest::Find(kHud + path); }
  std::string Label(const std::string& path) {
    return Find(path)->GetBehaviour<engine::Text>()->text();
  }
  HD_JsonData& ledger() { return HD_DataManager::Instance()->data; }
  // Steps until the HUD's next refresh (every 30th frame) has run.
  void UntilRefresh() {
    do Step();
    while (engine::Time::frameCount() % 30 != 0);
  }
  void TapNode(const std::string& path) { BoardUiTest::TapNode(kHud + path); }
  bool AnyLit() {
    for (auto& obj : ctrl().PingTaiProp)
      if (auto* h = obj->GetChild(0)->GetBehaviour<HighLightObj>(); h && h->lit()) return true;
    return false;
  }
  bool BadgeOn(const std::string& button) { return Find(button)->GetChild(0)->activeSelf(); }
};

TEST_F(HudTest, NodesAtTheirPathsAndLabelsFollowTheRecords) {
  StartAtLevel(0);
  for (const char* path :
       {"PanelNewPlayer", "PanelNewPlayer/finger", "Panel/btnSet", "Panel/bg/btnTX",
        "Panel/btnTask", "Panel/btnDaKa", "Panel/btnFuLi", "Panel/bg/txtMoneyQuan",
        "Panel/imgDi/btnCheXiao", "Panel/imgDi/btnTiShi", "Panel/imgDi/btnReset",
        "Panel/imgDi/btnSkill", "Panel/imgSet", "Panel/imgSet/btnCloseSet", "Panel/bg/txtLV"})
    EXPECT_NE(Find(path), nullptr) << path;
  EXPECT_EQ(Label("Panel/bg/txtLV"), "第0关");
  EXPECT_EQ(Label("Panel/bg/txtMoneyQuan"), "0");
  EXPECT_TRUE(Find("Panel/btnSet")->activeSelf());
  EXPECT_FALSE(Find("Panel/imgSet")->activeSelf());

  // Changes show at the next 30th frame, not before.
  UntilRefresh();
  ledger().setMoneyQuan(12345);
  Pemi_DataManager::Instance()->data.currentLV = 7;
  Step(29);
  EXPECT_EQ(Label("Panel/bg/txtMoneyQuan"), "0");
  Step(1);
  EXPECT_EQ(Label("Panel/bg/txtMoneyQuan"), "12345");
  EXPECT_EQ(Label("Panel/bg/txtLV"), "第7关");
  EXPECT_FALSE(Find("PanelNewPlayer")->activeSelf()) << "the guide is for the first level only";
}

TEST_F(HudTest, HandFollowsTheFirstPlatformObjectOnTheFirstLevel) {
  StartAtLevel(0);
  LayOutAndSettle();
  UntilRefresh();
  ASSERT_TRUE(Find("PanelNewPlayer")->activeSelf());
  auto pointedAt = [&] {
    Node* first = ctrl().PingTaiProp.front().get();
    return engine::Camera::main()->WorldToScreenPoint(first->position() +
                                                      engine::Vec3{0.5f, 0, -1});
  };
  // The hand's pivot is its fingertip: the node is placed where it points.
  auto handAt = [&] { return Find("PanelNewPlayer/finger")->position(); };
  auto hand = engine::ui::ScreenToWorldInRect(*Find("PanelNewPlayer/finger"),
                                              {pointedAt().x, pointedAt().y});
  ASSERT_TRUE(hand);
  EXPECT_LT(engine::Distance(handAt(), *hand), 1e-3);

  Node* first = ctrl().PingTaiProp.front().get();
  first->SetPosition(first->position() + engine::Vec3{2, 0, 1});
  UntilRefresh();
  auto moved = engine::ui::ScreenToWorldInRect(*Find("PanelNewPlayer/finger"),
                                               {pointedAt().x, pointedAt().y});
  ASSERT_TRUE(moved);
  EXPECT_GT(engine::Distance(*moved, *hand), 1);
  EXPECT_LT(engine::Distance(handAt(), *moved), 1e-3);
}

TEST_F(HudTest, BadgesFollowTheLedger) {
  struct Case {
    const char* what;
    std::function<void(HD_JsonData&)> set;
    bool task, fuLi;
  };
  const Case cases[] = {
      {"fresh record", [](HD_JsonData&) {}, false, false},
      {"a task reached", [](HD_JsonData& d) { d.taskType[3] = 1; }, true, false},
      {"the task claimed", [](HD_JsonData& d) { d.taskType[3] = 2; }, false, false},
      {"10 points, bonus open", [](HD_JsonData& d) { d.gongXianValue = 10; }, false, true},
      {"9 points", [](HD_JsonData& d) { d.gongXianValue = 9; }, false, false},
      {"bonus claimed",
       [](HD_JsonData& d) {
         d.gongXianValue = 10;
         d.isLingFuLi_200 = true;
       },
       false, false},
      {"day 1 task reached", [](HD_JsonData& d) { d.fuLiTaskType[2] = 1; }, false, true},
      {"day 3 task reached on day 2",
       [](HD_JsonData& d) {
         d.setLoadDayCount(2);
         d.fuLiTaskType[8] = 1;
       },
       false, false},
      {"day 3 task reached on day 3",
       [](HD_JsonData& d) {
         d.setLoadDayCount(3);
         d.fuLiTaskType[8] = 1;
       },
       false, true},
      {"check-in days", [](HD_JsonData& d) { d.dKDays = 3; }, false, false},
  };
  for (const Case& c : cases) {
    HD_JsonData d;
    c.set(d);
    EXPECT_EQ(Panel_Game::TaskBadge(d), c.task) << c.what;
    EXPECT_EQ(Panel_Game::FuLiBadge(d), c.fuLi) << c.what;
    EXPECT_FALSE(Panel_Game::DaKaBadge(d)) << c.what;
  }

  // On screen: the badge is the button's first child and nothing else changes.
  StartAtLevel(1);
  UntilRefresh();
  EXPECT_FALSE(BadgeOn("Panel/btnTask"));
  const int children = Find("Panel/btnTask")->childCount();
  ledger().taskType[0] = 1;
  ledger().gongXianValue = 10;
  UntilRefresh();
  EXPECT_TRUE(BadgeOn("Panel/btnTask"));
  EXPECT_TRUE(BadgeOn("Panel/btnFuLi"));
  EXPECT_FALSE(BadgeOn("Panel/btnDaKa"));
  EXPECT_EQ(Find("Panel/btnTask")->childCount(), children);
  for (int i = 1; i < children; ++i) EXPECT_TRUE(Find("Panel/btnTask")->GetChild(i)->activeSelf());
}

TEST_F(HudTest, BoughtHintsEarnCheckInDays) {
  StartAtLevel(1);
  HD_JsonData& d = ledger();
  d.setLoadDayCount(1);
  for (int i = 0; i < 9; ++i) hud().DaKaTask();
  EXPECT_EQ(d.dKDays, 0);
  hud().DaKaTask();
  EXPECT_EQ(d.dKDays, 1);
  EXPECT_FALSE(d.isCanDaKa);
  EXPECT_EQ(d.fuLiTaskSld[3], 1) << "one check-in day counted for the bonus tasks";
  for (int i = 0; i < 10; ++i) hud().DaKaTask();
  EXPECT_EQ(d.dKDays, 1) << "the gate is closed until it opens again";
  EXPECT_EQ(d.useTipCount, 20);

  // Past the last day the hint still counts and the record is still saved.
  d.dKDays = 7;
  d.isCanDaKa = true;
  hud().DaKaTask();
  EXPECT_EQ(d.dKDays, 7);
  auto saved = engine::files::ReadAll(HD_DataManager::Instance()->path());
  ASSERT_TRUE(saved);
  EXPECT_NE(saved->find("\"useTipCount\":21"), std::string::npos);

  // The needed totals are compared whole.
  const int needed[] = {10, 10, 10, 20, 30, 40, 300, 0};
  for (int day = 0; day <= 7; ++day) EXPECT_EQ(Panel_Game::HintsForNextDay(day), needed[day]);
}

TEST_F(HudTest, EachPropRunsAfterItsVideoPaidOut) {
  struct Case {
    const char* sound;
    void (Panel_Game::*reward)();
    int task;
  };
  const Case cases[] = {{"cheHui.mp3", &Panel_Game::__OnCheXiaoReward, 2},
                        {"tip.mp3", &Panel_Game::__OnTiShiReward, 0},
                        {"reset.mp3", &Panel_Game::__OnResetReward, 1},
                        {"skill.mp3", &Panel_Game::__OnSkillReward, 3}};
  StartAtLevel(4);
  LayOutAndSettle();
  for (const Case& c : cases) {
    sounds_.clear();
    const int board = ctrl().board();
    (hud().*c.reward)();
    EXPECT_EQ(sounds_, std::vector<std::string>{c.sound});
    EXPECT_EQ(ledger().taskSld[c.task], 1) << c.sound;
    if (c.task == 1) {
      EXPECT_EQ(ctrl().board(), board + 1) << "the level is rebuilt";
    }
    if (c.task == 0) {
      EXPECT_TRUE(AnyLit()) << "the hint lights an object";
    }
  }
  EXPECT_EQ(ledger().useTipCount, 1) << "one bought hint";
  EXPECT_EQ(ledger().taskSld[5], 1) << "the reshuffle's second task survives the rebuild";
}

// With the ad layer started on the stand-in SDK; the advert of each show is scripted.
class HudAdsTest : public HudTest {
 protected:
  void SetUp() override {
    EnableAds();
    HudTest::SetUp();
  }
  void StartWithAds(int level) {
    StartAtLevel(level);
    LayOutAndSettle();
    StartAds();
  }
  void Click(const std::string& button) { BoardUiTest::Click(kHud + button); }
};

TEST_F(HudAdsTest, EachPropButtonRunsItsPropOnlyAfterAWatchedVideo) {
  struct Case {
    const char* button;
    const char* sound;
    int task;
  };
  const Case cases[] = {{"Panel/imgDi/btnCheXiao", "cheHui.mp3", 2},
                        {"Panel/imgDi/btnTiShi", "tip.mp3", 0},
                        {"Panel/imgDi/btnReset", "reset.mp3", 1},
                        {"Panel/imgDi/btnSkill", "skill.mp3", 3}};
  StartWithAds(4);
  for (const Case& c : cases) {
    // Closed early: the click sound and nothing else.
    engine::Ads::ScriptNext(engine::Ads::Outcome::CloseEarly, 0.2f);
    sounds_.clear();
    const int board = ctrl().board();
    TapNode(c.button);
    Run(1.5f);
    EXPECT_EQ(sounds_, std::vector<std::string>{"touchButton.mp3"}) << c.button;
    EXPECT_EQ(ledger().taskSld[c.task], 0) << c.button;
    EXPECT_EQ(ctrl().board(), board) << c.button;

    engine::Ads::ScriptNext(engine::Ads::Outcome::Reward, 0.2f);
    sounds_.clear();
    TapNode(c.button);
    EXPECT_EQ(sounds_, std::vector<std::string>{"touchButton.mp3"}) << "nothing before the video";
    Run(1.5f);
    EXPECT_EQ(sounds_, (std::vector<std::string>{"touchButton.mp3", c.sound})) << c.button;
    EXPECT_EQ(ledger().taskSld[c.task], 1) << c.button;
  }
  EXPECT_EQ(ledger().useTipCount, 1) << "one bought hint";
}

TEST_F(HudAdsTest, PropTapsDuringAVideoAreIgnored) {
  StartWithAds(4);
  engine::Ads::ScriptNext(engine::Ads::Outcome::Reward, 0.5f);
  const size_t shows = engine::Ads::history().size();
  Click("Panel/imgDi/btnTiShi");
  Click("Panel/imgDi/btnTiShi");
  Click("Panel/imgDi/btnSkill");
  EXPECT_EQ(engine::Ads::history().size(), shows + 1) << "one video";
  Run(1.5f);
  EXPECT_EQ(ledger().useTipCount, 1);
  EXPECT_EQ(ledger().taskSld[3], 0) << "the remove was not bought";
}

TEST_F(HudTest, EntryButtonsClickThenOpenTheirPanels) {
  StartAtLevel(4);
  LayOutAndSettle();
  tessaro::test::LogCapture log;
  // The panels' templates are not in this test tree: the open call shows in the log.
  struct Entry {
    const char* button;
    const char* opens;
  };
  for (const Entry& e : {Entry{"Panel/btnTask", "Panel_New/Panel_Task"},
                         Entry{"Panel/btnFuLi", "Panel_New/Panel_FuLi"},
                         Entry{"Panel/bg/btnTX", "Panel_New/Panel_Withdraw"},
                         Entry{"Panel/btnSet", "Panel_New/PanelSettingsUI"}}) {
    sounds_.clear();
    TapNode(e.button);
    EXPECT_EQ(sounds_, std::vector<std::string>{"touchButton.mp3"}) << e.button;
    EXPECT_TRUE(log.Contains(e.opens)) << e.button;
  }
  EXPECT_TRUE(ctrl().ChooseProp.empty()) << "the taps never reached the board";
}

TEST_F(HudTest, HiddenHudLeavesTheFrameHooks) {
  StartAtLevel(1);
  const size_t withHud = MainManager::Instance().UpdateCount();
  Pairo::UIManager::Instance().HidePanel<Panel_Game>();
  Step(2);
  EXPECT_EQ(MainManager::Instance().UpdateCount(), withHud - 1);
  Step(60);  // refresh frames come and go without the panel
}

}  // namespace
