/*
 * Checks the task panel against the ledger it displays: row order, labels, buttons, claiming and
 * the size of the reward. A test usually writes progress and state straight into the ledger, opens
 * the panel, and then reads either the full data list or the cells now on screen. Claims go
 * through the row's button or straight to its handler, and both change the same ledger, so balance
 * and state are checked there. Writes made before opening show at once, while later progress
 * appears only when the open panel refreshes itself.
 */
#include "rewards/panel_task.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/paths.h"
#include "engine/random.h"
#include "rewards/reward_fly.h"
#include "runtime/audio/mixer.h"
#include "tests/rewards/panel_fixture.h"

namespace rewards_test {
namespace {

using engine::Node;

class TaskPanelTest : public PanelTest {
 protected:
  Pairo::Panel_Task* Open() {
    auto* p = Pairo::UIManager::Instance().ShowPanel<Pairo::Panel_Task>(panelLevel::Normal);
    EXPECT_NE(p, nullptr);
    Step();
    return p;
  }
  // The live row showing task `id`, or null when that row is out of view.
  Node* Row(Pairo::Panel_Task* p, int id) {
    // The list keeps cells only for rows in view, so the lookup goes by the task id a cell holds
    // now and not by its position. Callers must scroll first to reach a row further down.
    for (auto& [index, cell] : p->view()->liveCells())
      if (cell->GetBehaviour<Pairo::TaskItemCell>()->taskId() == id) return cell.get();
    return nullptr;
  }
  std::vector<int> ListedIds(Pairo::Panel_Task* p) {
    std::vector<int> ids;
    // The list view stores its rows as std::any; the cast throws if an entry is of another type.
    // Unlike Row(), this covers rows that are out of view.
    for (const std::any& a : p->view()->baseDatas)
      ids.push_back(std::any_cast<Pairo::TaskRow>(a).id);
    return ids;
  }
  // Writes both values directly, without the ledger's own progress step, so the caller must choose
  // a state that fits the progress.
  void SetTask(int id, int progress, int state) {
    data().taskSld[id] = progress;
    data().taskType[id] = state;
  }
};

TEST_F(TaskPanelTest, RowsShowProgressAndStateFromTheLedger) {
  SetTask(4, 2, kTaskRunning);
  SetTask(0, 1, kTaskReached);
  SetTask(2, 1, kTaskClaimed);
  SetTask(10, 3, kTaskReached);
  SetTask(11, 1, kTaskRunning);
  Pairo::Panel_Task* p = Open();
  EXPECT_EQ(ListedIds(p), (std::vector<int>{10, 0, 1, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 2}))
      << "reached first (highest id on top), running in id order, claimed last";

  struct Case {
    int id;
    std::string label, percent;
    bool fill, go, claim, done;
  };
  // Task 1 was never set, so it stands for an untouched task: 0%, no fill and a go button. Task 4
  // has 2 of 3, and 66.7 is rounded to 67%.
  const Case cases[] = {
      {10, "通关3关", "100%", true, false, true, false},
      {0, "使用1次提示", "100%", true, false, true, false},
      {1, "使用1次重排", "0%", false, true, false, false},
      {4, "使用3次提示", "67%", true, true, false, false},  // two of three
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Node* row = Row(p, c.id);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(TextOf(row->GetChild(2)), c.label);
    EXPECT_EQ(TextOf(row->Find("Slider/txtPercent")), c.percent);
    EXPECT_EQ(Shown(row->Find("Slider/Fill Area/Fill")), c.fill);
    EXPECT_EQ(Shown(row->GetChild(4)), c.go);
    EXPECT_EQ(Shown(row->GetChild(5)), c.claim);
    EXPECT_EQ(Shown(row->GetChild(0)), c.claim) << "highlight while claimable";
    EXPECT_EQ(Shown(row->GetChild(6)), c.done);
  }

  // The claimed task sits at the bottom: scroll there and it shows its done mark.
  p->view()->scroll()->SetVerticalNormalizedPosition(0);
  // The scroll alone does not move cells; frames have to pass before the list gives the bottom
  // rows their cells.
  Step(2);
  Node* claimed = Row(p, 2);
  ASSERT_NE(claimed, nullptr);
  EXPECT_TRUE(Shown(claimed->GetChild(6)));
  EXPECT_FALSE(Shown(claimed->GetChild(4)));
  EXPECT_FALSE(Shown(claimed->GetChild(5)));
  EXPECT_LT(p->view()->liveCells().size(), 14u) << "rows out of view have no cell";
}

TEST_F(TaskPanelTest, ProgressMadeElsewhereShowsWithinSixtyFrames) {
  Pairo::Panel_Task* p = Open();
  ASSERT_EQ(ListedIds(p).front(), 0);
  // Three steps complete this task, which moves it from running to reached and so to the top.
  // Nothing tells the panel about it: it has to notice the change by itself within the frames
  // below.
  ledger().UpdateTask(6);
  ledger().UpdateTask(6);
  ledger().UpdateTask(6);
  Step(60);
  EXPECT_EQ(ListedIds(p).front(), 6);
  EXPECT_TRUE(Shown(Row(p, 6)->GetChild(5)));
}

TEST_F(TaskPanelTest, ClaimPaysOnceAndSurvivesARestart) {
  data().setMoneyQuan(5300);
  SetTask(10, 3, kTaskReached);
  Pairo::Panel_Task* p = Open();
  Tap(Row(p, 10)->GetChild(5));
  const auto& sounds = rt::audio::Mixer::Get().recentEffects();
  EXPECT_TRUE(std::any_of(sounds.begin(), sounds.end(), [](const std::string& s) {
    return s.find("touchButton.mp3") != std::string::npos;
  })) << "the claim clicks";
  HD_FlyCtrl* fly = normal->GetBehaviourInChildren<HD_FlyCtrl>();
  ASSERT_NE(fly, nullptr) << "the coupons fly";
  EXPECT_EQ(fly->posEnd, Find("Panel_Task/imgBg/moneyPos")->position());
  // The reward is drawn at random, so the test derives it from the new balance. At 5300 coupons
  // the draw lies in [9000, 11000).
  const int paid = data().moneyQuan() - 5300;
  EXPECT_GE(paid, 9000);
  EXPECT_LT(paid, 11000);
  EXPECT_EQ(data().taskType[10], kTaskClaimed);
  EXPECT_EQ(TextOf(Find("Panel_Task/imgBg/moneyPos/txtMoney")), std::to_string(5300 + paid));

  // The row went to the bottom with its done mark; further claims of it pay nothing.
  EXPECT_EQ(ListedIds(p).back(), 10);
  const int after = data().moneyQuan();
  // Calls the handler directly because a claimed row no longer shows its claim button. The state
  // in the ledger has to refuse the payment, not the hidden button.
  p->__BtnLingQu(10, nullptr);
  p->__BtnLingQu(10, nullptr);
  EXPECT_EQ(data().moneyQuan(), after);
  p->__BtnLingQu(3, nullptr);  // running, never reached
  EXPECT_EQ(data().moneyQuan(), after);
  EXPECT_EQ(data().taskType[3], kTaskRunning);

  RestartGame();
  EXPECT_EQ(data().moneyQuan(), after);
  EXPECT_EQ(data().taskType[10], kTaskClaimed);
  Pairo::Panel_Task* again = Open();
  EXPECT_EQ(ListedIds(again).back(), 10);
}

TEST_F(TaskPanelTest, RewardShrinksByBalanceBandAndNeverPassesTheCap) {
  struct Band {
    int balance, from, to;  // reward in [from, to)
  };
  // Each band includes its upper edge: 750000 still draws from the first range and 750001 from the
  // next. The reward range excludes its end, so {1, 2} means exactly 1 coupon.
  const Band bands[] = {{0, 9000, 11000},     {750000, 9000, 11000}, {750001, 4000, 6000},
                        {820001, 2000, 4000}, {870001, 500, 1500},   {920001, 300, 800},
                        {950001, 100, 200},   {969999, 100, 200},    {970001, 1, 2},
                        {1000000, 1, 2}};
  // A fixed seed makes the 200 draws per balance the same on every run.
  engine::Random::InitState(7);
  for (const Band& b : bands)
    for (int i = 0; i < 200; ++i) {
      int r = Pairo::Panel_Task::DrawReward(b.balance);
      ASSERT_GE(r, b.from) << b.balance;
      ASSERT_LT(r, b.to) << b.balance;
    }

  // One coupon below the cap: the first claim adds 1 and lands on 1000000. The second would draw 1
  // as well and give 1000001, so the balance itself has to be held at the cap.
  data().setMoneyQuan(999999);
  SetTask(0, 1, kTaskReached);
  SetTask(1, 1, kTaskReached);
  Pairo::Panel_Task* p = Open();
  p->__BtnLingQu(0, nullptr);
  EXPECT_EQ(data().moneyQuan(), 1000000);
  p->__BtnLingQu(1, nullptr);
  EXPECT_EQ(data().moneyQuan(), 1000000);
}

TEST_F(TaskPanelTest, GoAndCloseButtonsClose) {
  for (const char* path : {"imgBg/btnClose", "go"}) {
    SCOPED_TRACE(path);
    Pairo::Panel_Task* p = Open();
    // "go" is a marker and not a node path: that button belongs to a list row, so it is taken from
    // the live row of task 0. The panel is opened anew for each button because the tap closes it.
    Node* target = std::string(path) == "go" ? Row(p, 0)->GetChild(4) : p->node()->Find(path);
    Tap(target);
    EXPECT_EQ(Pairo::UIManager::Instance().GetPanel<Pairo::Panel_Task>(), nullptr);
    EXPECT_EQ(Find("Panel_Task"), nullptr);
  }
}

}  // namespace
}  // namespace rewards_test
