#include "rewards/panel_fuli.h"

#include <gtest/gtest.h>

#include "engine/pool.h"
#include "tests/rewards/panel_fixture.h"

namespace rewards_test {
namespace {

using engine::Node;

class FuLiPanelTest : public PanelTest {
 protected:
  Pairo::Panel_FuLi* Open() {
    auto* p = Pairo::UIManager::Instance().ShowPanel<Pairo::Panel_FuLi>(panelLevel::Normal);
    EXPECT_NE(p, nullptr);
    Step();
    return p;
  }
  Node* Tab(int day) { return Find("Panel_FuLi/imgBg/days")->GetChild(day); }
  Node* Row(int kind) { return Find("Panel_FuLi/imgBg/taskGrids")->GetChild(kind); }
  Node* Bonus() { return Find("Panel_FuLi/imgBg/img/img1"); }
  std::string Points() { return TextOf(Find("Panel_FuLi/imgBg/imgGX/txtGongXian")); }
  // The text of the tip taken from the pool most recently, or "" when none shows.
  std::string TipShown() {
    for (Node* n : normal->children())
      if (n->name() == "Tip" && n->activeInHierarchy()) return TextOf(n->GetChild(1));
    return "";
  }
};

TEST_F(FuLiPanelTest, DaysAfterTheCurrentOneAreLocked) {
  data().setLoadDayCount(3);
  Pairo::Panel_FuLi* p = Open();
  EXPECT_EQ(p->selectedDay(), 2);
  const engine::Color before{0.7f, 0.74f, 0.53f, 1}, selected{0.34f, 0.1f, 0.1f, 1},
      after{1, 1, 1, 1};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Shown(Tab(i)->GetChild(0)), i == 2);
    EXPECT_EQ(Shown(Tab(i)->GetChild(1)), i != 2);
    EXPECT_FALSE(Shown(Tab(i)->GetChild(2)));
    EXPECT_EQ(Shown(Tab(i)->GetChild(6)), i > 2) << "lock";
    EXPECT_EQ(Tab(i)->GetChild(3)->GetBehaviour<engine::Graphic>()->color(), i < 2    ? before
                                                                             : i == 2 ? selected
                                                                                      : after);
  }
  EXPECT_EQ(TextOf(Row(0)->GetChild(0)), "累计通关30关<color=#2334FF> (0/30)</color>");

  Tap(Tab(4));
  EXPECT_EQ(TipShown(), "第5天开启");
  EXPECT_EQ(p->selectedDay(), 2) << "a locked day changes nothing";

  Tap(Tab(1));
  EXPECT_EQ(p->selectedDay(), 1);
  EXPECT_EQ(TextOf(Row(0)->GetChild(0)), "累计通关20关<color=#2334FF> (0/20)</color>");
  EXPECT_EQ(Tab(0)->GetChild(3)->GetBehaviour<engine::Graphic>()->color(), before);
  EXPECT_EQ(Tab(2)->GetChild(3)->GetBehaviour<engine::Graphic>()->color(), after);
}

TEST_F(FuLiPanelTest, BeforeTheFirstDayEveryTabIsLocked) {
  data().setLoadDayCount(0);
  Pairo::Panel_FuLi* p = Open();
  EXPECT_EQ(p->selectedDay(), 0);
  Tap(Tab(0));
  EXPECT_EQ(TipShown(), "第1天开启");
}

TEST_F(FuLiPanelTest, ReachedTaskPaysTenPointsOnceAndIsSaved) {
  data().setLoadDayCount(1);
  for (int i = 0; i < 5; ++i) ledger().UpdateFuLiTask(-4);  // five won levels: day 1 reached
  Open();
  Node* row = Row(0);
  EXPECT_EQ(TextOf(row->GetChild(0)), "累计通关5关<color=#2334FF> (5/5)</color>");
  ASSERT_TRUE(Shown(row->GetChild(3)));
  EXPECT_FALSE(Shown(row->GetChild(2)));
  Tap(row->GetChild(3));
  EXPECT_EQ(data().gongXianValue, 10);
  EXPECT_EQ(data().fuLiTaskType[0], kTaskClaimed);
  EXPECT_TRUE(Shown(row->GetChild(4)));
  EXPECT_FALSE(Shown(row->GetChild(3)));
  EXPECT_EQ(Points(), "10");

  auto* p = Pairo::UIManager::Instance().GetPanel<Pairo::Panel_FuLi>();
  p->__BtnLing(0);  // claimed already
  p->__BtnLing(1);  // running: no envelope was ever opened
  EXPECT_EQ(data().gongXianValue, 10);

  RestartGame();
  EXPECT_EQ(data().gongXianValue, 10);
  EXPECT_EQ(data().fuLiTaskType[0], kTaskClaimed);
}

TEST_F(FuLiPanelTest, TwoHundredCouponBonusNeedsTenPointsAndPaysOnce) {
  struct Case {
    int points, balance;
    bool claimed;
    int look;          // the child of the bonus block that shows
    int balanceAfter;  // after a claim attempt
  };
  const Case cases[] = {
      {9, 500, false, 0, 500},          // locked: the handler pays nothing either
      {10, 500, false, 1, 700},         // claimable
      {20, 999900, false, 1, 1000000},  // capped
      {30, 500, true, 2, 500},          // claimed before
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    data().gongXianValue = c.points;
    data().setMoneyQuan(c.balance);
    data().isLingFuLi_200 = c.claimed;
    auto* p = Open();
    for (int k = 0; k < 3; ++k) EXPECT_EQ(Shown(Bonus()->GetChild(k)), k == c.look) << k;
    if (c.look == 1)
      Tap(Find("Panel_FuLi/imgBg/img/img1/btnLing_10"));
    else
      p->__BtnLing10();
    p->__BtnLing10();  // a second tap never pays twice
    EXPECT_EQ(data().moneyQuan(), c.balanceAfter);
    EXPECT_EQ(TextOf(Find("Panel_FuLi/imgBg/img/txtMoneyQuan")), std::to_string(c.balanceAfter));
    if (c.look == 1) {
      EXPECT_TRUE(data().isLingFuLi_200);
      EXPECT_TRUE(Shown(Bonus()->GetChild(2)));
    }
    Pairo::UIManager::Instance().HidePanel<Pairo::Panel_FuLi>();
    Step();
  }
  RestartGame();  // the last claim (the capped one) was saved
  EXPECT_TRUE(data().isLingFuLi_200);
  EXPECT_EQ(data().moneyQuan(), 1000000);
}

TEST_F(FuLiPanelTest, CheckInDaysShowOnEveryDaysCheckInRow) {
  data().setLoadDayCount(3);
  ledger().UpdateFuLiTask(3 * 4 - 1);  // two earned check-in days
  ledger().UpdateFuLiTask(3 * 4 - 1);
  Pairo::Panel_FuLi* p = Open();
  EXPECT_EQ(TextOf(Row(3)->GetChild(0)), "累计打卡3天<color=#2334FF> (2/3)</color>");
  EXPECT_TRUE(Shown(Row(3)->GetChild(2)));
  Tap(Tab(1));
  EXPECT_EQ(TextOf(Row(3)->GetChild(0)), "累计打卡2天<color=#2334FF> (2/2)</color>");
  EXPECT_TRUE(Shown(Row(3)->GetChild(3)));
  Tap(Row(3)->GetChild(3));
  EXPECT_EQ(data().fuLiTaskType[1 * 4 + 3], kTaskClaimed);
  EXPECT_EQ(p->selectedDay(), 1);
  Tap(Find("Panel_FuLi/imgBg/btnClose"));
  EXPECT_EQ(Pairo::UIManager::Instance().GetPanel<Pairo::Panel_FuLi>(), nullptr);
}

}  // namespace
}  // namespace rewards_test
