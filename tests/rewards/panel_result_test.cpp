// The revive and result panels on the board's test scene with real physics, opened by the board
// itself through its hooks, with the game's own templates.
#include <gtest/gtest.h>

#include <map>

#include "board/board_hooks.h"
#include "board/pemi_data_manager.h"
#include "engine/ads.h"
#include "engine/attribution.h"
#include "engine/json.h"
#include "engine/paths.h"
#include "platform/data_analytics.h"
#include "rewards/hd_data_manager.h"
#include "rewards/panel_game_over.h"
#include "rewards/panel_revive.h"
#include "shell/game_ui_manager.h"
#include "tests/rewards/board_ui_fixture.h"

using engine::Json;
using engine::Node;

namespace {

// Both prefixes end in a slash, so a child's path can be appended directly when calling Shown(),
// Find() or TapNode().
constexpr const char* kRevive = "Canvas/Normal/Panel_Revive/";
constexpr const char* kResult = "Canvas/Normal/Panel_GameOver/";

class ResultTest : public rewards_test::BoardUiTest {
 protected:
  void SetUp() override {
    BoardUiTest::SetUp();
    UsePanels({"Panel_Revive", "Panel_GameOver"});
    // The board opens the real panels; its sounds are still recorded.
    auto sound = BoardHooks::Get().playSound;
    // Reset() drops the fixture's recording hooks so that the board reaches the real panels. The
    // sound hook goes with them, so it is copied before this call and put back after it; in the
    // other order the checks for pass.mp3, fail.mp3 and skill.mp3 would have nothing to read.
    BoardHooks::Reset();
    BoardHooks::Get().playSound = sound;
    // Events() reads the whole record, so it has to start empty for the exact comparisons in the
    // tests.
    Lumo::DataAnalytics::Instance().ClearRecord();
  }

  std::vector<std::string> Panels() { return Pairo::UIManager::Instance().OpenPanelNames(); }
  bool Shown(const std::string& path) {
    Node* n = Find(path);
    return n && n->activeInHierarchy();
  }
  int Level() { return Pemi_DataManager::Instance()->data.currentLV; }
  // Reads the save file and not the live data, so it proves that a level was written out. A
  // missing file and a file without currentLV both give -1, which no real level equals.
  int SavedLevel() {
    auto text = engine::files::ReadAll(engine::Paths::persistentDataPath() + "/gameData_0.json");
    return text ? Json::parse(*text).value("currentLV", -1) : -1;
  }
  HD_JsonData& ledger() { return HD_DataManager::Instance()->data; }
  // The analytics events posted so far with their "level" field.
  std::vector<std::pair<std::string, int>> Events() {
    std::vector<std::pair<std::string, int>> out;
    for (const Json& e : Lumo::DataAnalytics::Instance().PostedEvents()) {
      const std::string name = e["eventname"];
      // Other analytics events are skipped, so the tests can compare the whole list and still
      // notice a result that was posted twice.
      if (name == "levelup" || name == "game_fail") out.emplace_back(name, e["fields"]["level"]);
    }
    return out;
  }
  // Counts over the whole advert history, so a caller takes the count before and after a step and
  // compares the difference.
  int Interstitials() {
    int n = 0;
    for (auto& s : engine::Ads::history()) n += s.kind == engine::Ads::Kind::Interstitial;
    return n;
  }
  // The digit the countdown shows: the one active child of "imgs", -1 when none or several.
  int ShownDigit() {
    Node* imgs = Find(std::string(kRevive) + "imgBg/imgs");
    int shown = -1;
    for (int i = 0; imgs && i < imgs->childCount(); ++i)
      if (imgs->GetChild(i)->activeSelf()) shown = shown == -1 ? i : -2;
    return shown < 0 ? -1 : shown;
  }
  Pairo::Panel_Revive* revive() {
    return Pairo::UIManager::Instance().GetPanel<Pairo::Panel_Revive>();
  }

  // Taps the platform until the tray is full: at most two of a kind, so nothing merges, and
  // kinds that already have one first, so the tray takes as few kinds as it can.
  void FillTray() {
    LayOutAndSettle();
    // The counts are rebuilt on each pass from what is really in the tray. With an empty tray the
    // first platform object is picked; its twin then wins with a count of 1 against 0, and after
    // that the kind stands at 2 and is passed over. The seven places fill as 2 + 2 + 2 + 1, which
    // is four kinds.
    while (ctrl().ChooseProp.size() < GameCtrl::kTrayPlaces) {
      std::map<std::string, int> inTray;
      for (auto& r : ctrl().ChooseProp) ++inTray[r->name()];
      Node* pick = nullptr;
      for (auto& r : ctrl().PingTaiProp)
        if (inTray[r->name()] < 2 && (!pick || inTray[r->name()] > inTray[pick->name()]))
          pick = r.get();
      // A fatal assertion leaves only this helper, not the test that called it, so the test's own
      // checks of the open panels still run afterwards.
      ASSERT_NE(pick, nullptr);
      TapObject(pick);
      Run(0.3f);
    }
    // Long enough for the revive panel to open, yet short enough that the countdown still shows
    // its first digit when the caller takes over.
    Run(0.5f);
  }
  // Level 0 is cleared by one triple: the third cow completes the merge and empties the board. The
  // last second leaves time for the merge and for the result panel to open.
  void ClearFirstLevel() {
    LayOutAndSettle();
    for (int i = 0; i < 3; ++i) {
      TapObject(OnPlatform("cow"));
      Run(0.3f);
    }
    Run(1.0f);
  }
};

TEST_F(ResultTest, ClearedBoardOpensTheWinOnceAndTheNextLevelFollows) {
  StartGame(0);
  ClearFirstLevel();
  EXPECT_EQ(Panels(), (std::vector<std::string>{"Panel_Game", "Panel_GameOver"}));
  EXPECT_TRUE(Shown(std::string(kResult) + "imgWin"));
  EXPECT_FALSE(Shown(std::string(kResult) + "imgFail"));
  EXPECT_EQ(Level(), 1);
  EXPECT_EQ(SavedLevel(), 1) << "saved with the win";
  EXPECT_EQ(ledger().taskSld[10], 1);
  EXPECT_EQ(ledger().taskSld[11], 1);
  EXPECT_EQ(ledger().fuLiTaskSld[0], 1) << "the day's first bonus task";
  EXPECT_EQ(ledger().fuLiTaskSld[1], 0);
  EXPECT_NE(std::find(sounds_.begin(), sounds_.end(), "pass.mp3"), sounds_.end());
  // A win posts the level the player has reached, not the one just cleared: clearing level 0 posts
  // 1.
  EXPECT_EQ(Events(), (std::vector<std::pair<std::string, int>>{{"levelup", 1}}));
  for (auto& e : engine::Attribution::RecordedEvents())
    EXPECT_NE(e.name, "levelup") << "the level goes to the game server only";

  // The same board reaching the result again changes nothing.
  BoardHooks::Get().showWin();
  // Level, task progress and event count would each read 2 here if the second call were counted.
  EXPECT_EQ(Level(), 1);
  EXPECT_EQ(ledger().taskSld[10], 1);
  EXPECT_EQ(Events().size(), 1u);

  // Read before the tap, because the next level gets a new board number; exactly one more means
  // the level was built once.
  const int board = ctrl().board();
  TapNode(std::string(kResult) + "imgWin/btnNext");
  Step();
  EXPECT_EQ(Panels(), std::vector<std::string>{"Panel_Game"});
  EXPECT_EQ(ctrl().board(), board + 1);
  EXPECT_EQ(ctrl().PingTaiProp.size(), 9u) << "level 1";

  // A later start of the game builds level 1.
  Restart();
  // Drops the data held in memory, so the level checked below has to come from the save file.
  Pemi_DataManager::ReleaseInstance();
  engine().LoadFirstScene("GameScene");
  Step();
  EXPECT_EQ(ctrl().gameData->currentLV, 1);
  EXPECT_EQ(ctrl().PingTaiProp.size(), 9u);
}

TEST_F(ResultTest, FullTrayCountsDownToTheLossAndRetryBuildsTheSameLevel) {
  StartGame(4);
  FillTray();
  EXPECT_EQ(Panels(), (std::vector<std::string>{"Panel_Game", "Panel_Revive"}));
  // The waits below add up: digit 10 at the start, 9 after 1 s, 3 after 7 s, 1 after 9 s, and the
  // loss after 10 s. No event may be posted before that last second.
  EXPECT_EQ(ShownDigit(), 10);
  Run(1.0f);
  EXPECT_EQ(ShownDigit(), 9);
  Run(6.0f);
  EXPECT_EQ(ShownDigit(), 3);
  Run(2.0f);
  EXPECT_EQ(ShownDigit(), 1);
  EXPECT_TRUE(Events().empty());
  Run(1.0f);
  EXPECT_EQ(Panels(), (std::vector<std::string>{"Panel_Game", "Panel_GameOver"}));
  EXPECT_TRUE(Shown(std::string(kResult) + "imgFail"));
  EXPECT_FALSE(Shown(std::string(kResult) + "imgWin"));
  EXPECT_NE(std::find(sounds_.begin(), sounds_.end(), "fail.mp3"), sounds_.end());
  // A loss posts the level it happened on, which stays the current one, unlike a win.
  EXPECT_EQ(Events(), (std::vector<std::pair<std::string, int>>{{"game_fail", 4}}));
  EXPECT_EQ(Level(), 4);
  EXPECT_EQ(ledger().taskSld[10], 0) << "a loss counts nothing";

  const int board = ctrl().board();
  TapNode(std::string(kResult) + "imgFail/btnReset");
  Step();
  EXPECT_EQ(Panels(), std::vector<std::string>{"Panel_Game"});
  EXPECT_EQ(ctrl().board(), board + 1);
  EXPECT_EQ(Level(), 4);
  EXPECT_EQ(ctrl().PingTaiProp.size(), 15u) << "the same level, all of it";
  EXPECT_TRUE(ctrl().ChooseProp.empty());
}

TEST_F(ResultTest, GivingUpShowsTheLossAtOnce) {
  StartGame(4);
  FillTray();
  TapNode(std::string(kRevive) + "imgBg/btnClose");
  Step();
  EXPECT_EQ(Panels(), (std::vector<std::string>{"Panel_Game", "Panel_GameOver"}));
  EXPECT_TRUE(Shown(std::string(kResult) + "imgFail"));
  // Longer than the full ten-second countdown, so a timer that outlived the panel would have
  // posted a second game_fail by now.
  Run(11.0f);
  EXPECT_EQ(Events().size(), 1u) << "the countdown died with its panel";
}

// Adds scripted adverts to the result tests. ScriptNext() fixes the outcome and length of the next
// advert, so each test calls it before the tap or the result that starts one.
class ReviveAdsTest : public ResultTest {
 protected:
  void SetUp() override {
    EnableAds();
    ResultTest::SetUp();
  }
  // Level 8 has seven kinds; a tray of four of them leaves three on the platform.
  void StartFull() {
    StartGame(8);
    StartAds();
    FillTray();
    ASSERT_EQ(Panels(), (std::vector<std::string>{"Panel_Game", "Panel_Revive"}));
  }
};

TEST_F(ReviveAdsTest, WatchedVideoClearsTheTrayAndTheCountdownWaitsForIt) {
  StartFull();
  Run(2.0f);
  ASSERT_EQ(revive()->ticks(), 2);
  engine::Ads::ScriptNext(engine::Ads::Outcome::Reward, 3.0f);
  TapNode(std::string(kRevive) + "imgBg/btnADRevive");
  // The video lasts 3 s, so after 2.5 s it is still on and the tick count must stand at 2. The
  // further second below carries the run past its end and the reward.
  Run(2.5f);
  ASSERT_TRUE(revive());
  EXPECT_FALSE(revive()->counting()) << "paused while the video runs";
  EXPECT_EQ(revive()->ticks(), 2);
  EXPECT_EQ(ledger().taskSld[3], 0) << "nothing before the reward";
  Run(1.0f);
  EXPECT_EQ(Panels(), std::vector<std::string>{"Panel_Game"});
  EXPECT_TRUE(ctrl().ChooseProp.empty());
  // Four of the level's seven kinds were in the tray and are gone from the platform as well; the
  // three kinds left have three pieces each, which makes 9.
  EXPECT_EQ(ctrl().PingTaiProp.size(), 9u) << "the tray's kinds went from the platform too";
  EXPECT_EQ(ledger().taskSld[3], 1) << "the remove prop ran";
  EXPECT_NE(std::find(sounds_.begin(), sounds_.end(), "skill.mp3"), sounds_.end());
  EXPECT_TRUE(Events().empty()) << "no result: the level goes on";
  Run(11.0f);
  EXPECT_EQ(Panels(), std::vector<std::string>{"Panel_Game"}) << "no countdown left behind";
}

TEST_F(ReviveAdsTest, UnpaidVideoResumesTheCountdown) {
  // Ticks in 3 s: a video closed early holds the clock for its 0.5 s and the 1 s wait for a
  // late reward; one that fails to show never stops it.
  struct Case {
    engine::Ads::Outcome outcome;
    int minTicks, maxTicks;
  };
  // In the 3 s watched, an early close holds the clock for 0.5 + 1 = 1.5 s and leaves 1.5 s of
  // counting. That gives one or two ticks, depending on where within a second the pause began,
  // hence a range.
  const Case cases[] = {{engine::Ads::Outcome::CloseEarly, 1, 2},
                        {engine::Ads::Outcome::FailShow, 3, 3}};
  StartFull();
  // Both cases share one panel and one countdown, so ticks are compared with the count taken
  // before each tap. The two rounds take 7.2 s together, which keeps the panel open to the end.
  for (const Case& c : cases) {
    SCOPED_TRACE(engine::Ads::OutcomeName(c.outcome));
    Run(0.6f);  // a video is loaded
    const int before = revive()->ticks();
    engine::Ads::ScriptNext(c.outcome, 0.5f);
    TapNode(std::string(kRevive) + "imgBg/btnADRevive");
    Run(3.0f);
    ASSERT_TRUE(revive());
    EXPECT_TRUE(revive()->counting());
    EXPECT_GE(revive()->ticks() - before, c.minTicks);
    EXPECT_LE(revive()->ticks() - before, c.maxTicks);
    EXPECT_EQ(ctrl().ChooseProp.size(), 7u);
  }
}

TEST_F(ReviveAdsTest, RewardAfterThePanelClosedIsIgnored) {
  StartFull();
  engine::Ads::ScriptNext(engine::Ads::Outcome::Reward, 1.0f);
  TapNode(std::string(kRevive) + "imgBg/btnADRevive");
  // The player gives up while the video is still on.
  Click(std::string(kRevive) + "imgBg/btnClose");
  // The reward falls due 1 s after the tap, when the revive panel is already gone, so the wait
  // covers its arrival.
  Run(2.0f);
  EXPECT_EQ(Panels(), (std::vector<std::string>{"Panel_Game", "Panel_GameOver"}));
  EXPECT_TRUE(Shown(std::string(kResult) + "imgFail"));
  EXPECT_EQ(ctrl().ChooseProp.size(), 7u) << "no remove on a lost level";
  EXPECT_EQ(ledger().taskSld[3], 0);
  EXPECT_EQ(Level(), 8);
  EXPECT_EQ(Events(), (std::vector<std::pair<std::string, int>>{{"game_fail", 8}}));
}

TEST_F(ReviveAdsTest, InterstitialFollowsResultsFromLevelFiveOnEvenOrAboveThirty) {
  struct Case {
    bool win;
    int level;  // before the result
    bool interstitial;
  };
  // The level that counts is the one after the result: it must be at least 5, and either even or
  // above 30. A win from 4 gives 5, which is odd, so no advert; a win from 5 gives 6, so one is
  // shown. A loss keeps its level: 31 is odd but above 30, while 4 is even but too low.
  const Case cases[] = {{true, 3, false},  {true, 4, false}, {true, 5, true},   {false, 8, true},
                        {false, 9, false}, {true, 29, true}, {false, 31, true}, {false, 4, false}};
  StartGame(0);
  StartAds();
  for (const Case& c : cases) {
    SCOPED_TRACE((c.win ? "win from " : "loss on ") + std::to_string(c.level));
    Pemi_DataManager::Instance()->data.currentLV = c.level;
    // A board counts its win only once, so each case builds a fresh one from the level just set.
    ctrl().LoadLv();
    engine::Ads::ScriptNext(engine::Ads::Outcome::Reward, 0.1f);
    const int before = Interstitials();
    auto* result =
        Pairo::UIManager::Instance().ShowPanel<Pairo::Panel_GameOver>(panelLevel::Normal);
    ASSERT_NE(result, nullptr);
    result->ChoosePanel(c.win);
    Run(0.8f);  // the advert plays out and the next one loads
    EXPECT_EQ(Interstitials() - before, c.interstitial ? 1 : 0);
    // The panel is closed here so that the next case opens it again for its own result.
    Pairo::UIManager::Instance().HidePanel<Pairo::Panel_GameOver>();
    Step();
  }
}

}  // namespace
