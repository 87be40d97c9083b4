/*
 * Checks how a coupon balance is turned into yuan and how the withdraw and piggy bank panels show
 * or ignore it. The plain tests cover the conversion and rounding helpers without a scene. The
 * panel tests set the balance first, open the panel, and then read its texts, bar and colours
 * after each tap. None of the buttons tapped here may change the balance.
 */
#include "rewards/panel_withdraw.h"

#include <gtest/gtest.h>

#include "rewards/panel_helpers.h"
#include "tests/rewards/panel_fixture.h"

namespace rewards_test {
namespace {

using engine::Node;

TEST(YuanTest, BalanceInYuanIsCutToWholeFenAndShownShortest) {
  struct Case {
    int coupons;
    std::string shown;
  };
  // 100 coupons make one fen and 10000 make one yuan. Both 12345 and 12399 hold 123 whole fen and
  // show 1.23, since the rest is cut and not rounded; 5000 shows 0.5 without a trailing zero.
  const Case cases[] = {{0, "0"},          {99, "0"},       {100, "0.01"},   {5000, "0.5"},
                        {5300, "0.53"},    {12345, "1.23"}, {12399, "1.23"}, {10000, "1"},
                        {999999, "99.99"}, {1000000, "100"}};
  for (const Case& c : cases) {
    EXPECT_EQ(Pairo::YuanText(Pairo::MoneyFen(c.coupons)), c.shown) << c.coupons;
    EXPECT_DOUBLE_EQ(Pairo::MoneyYuan(c.coupons), std::stod(c.shown)) << c.coupons;
  }
}

TEST(YuanTest, PercentagesRoundToTheNearestWholePercent) {
  EXPECT_EQ(Pairo::WholePercent(2.0 / 3.0), 67);
  EXPECT_EQ(Pairo::WholePercent(1.0 / 3.0), 33);
  // Exactly half a percent goes up to 1, so a very small share need not read as zero.
  EXPECT_EQ(Pairo::WholePercent(0.005), 1);
  EXPECT_EQ(Pairo::WholePercent(0), 0);
  EXPECT_EQ(Pairo::WholePercent(1), 100);
}

class WithdrawPanelTest : public PanelTest {
 protected:
  Pairo::Panel_Withdraw* Open() {
    auto* p = Pairo::UIManager::Instance().ShowPanel<Pairo::Panel_Withdraw>(panelLevel::Normal);
    EXPECT_NE(p, nullptr);
    Step();
    return p;
  }
  Node* Amount(int k) { return Find("Panel_Withdraw/imgBg/grids")->GetChild(k); }
  engine::Slider* Bar() {
    return Find("Panel_Withdraw/imgBg/Slider")->GetBehaviour<engine::Slider>();
  }
  bool FillShown() { return Shown(Find("Panel_Withdraw/imgBg/Slider/Fill Area/Fill")); }
};

TEST_F(WithdrawPanelTest, AmountsShowTheBalanceAgainstEachTarget) {
  data().setMoneyQuan(1000000);
  Open();
  EXPECT_EQ(TextOf(Find("Panel_Withdraw/imgBg/txtMoney")), "1000000 = 100元");
  const engine::Color picked{0.7f, 0.37f, 0, 1}, other{0.32f, 0.79f, 0.275f, 1};
  struct Case {
    int tap;
    std::string line;
    float bar;
  };
  // A tap of -1 means no tap and checks the state right after opening, where the first amount is
  // selected. The bar is balance over target: 100 of 200 yuan gives 0.5. The last case goes back
  // to the first amount to show that the selection can return.
  const Case cases[] = {{-1, "需要100元，当前只有100元", 1},
                        {1, "需要200元，当前只有100元", 0.5f},
                        {2, "需要300元，当前只有100元", 1.0f / 3},
                        {0, "需要100元，当前只有100元", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    if (c.tap >= 0) Tap(Amount(c.tap));
    const int selected = c.tap < 0 ? 0 : c.tap;
    EXPECT_EQ(TextOf(Find("Panel_Withdraw/imgBg/txtYaoQiu")), c.line);
    EXPECT_FLOAT_EQ(Bar()->value(), c.bar);
    EXPECT_TRUE(FillShown());
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(Shown(Amount(k)->GetChild(0)), k == selected);
      EXPECT_EQ(Amount(k)->GetChild(1)->GetBehaviour<engine::Text>()->color(),
                k == selected ? picked : other);
    }
  }
}

TEST_F(WithdrawPanelTest, EmptyBalanceAndOddCouponsAndTheGetButton) {
  Pairo::Panel_Withdraw* p = Open();
  EXPECT_EQ(TextOf(Find("Panel_Withdraw/imgBg/txtMoney")), "0 = 0元");
  // With nothing saved the fill is hidden altogether, not just drawn at zero width.
  EXPECT_EQ(Bar()->value(), 0);
  EXPECT_FALSE(FillShown());
  p->__UpdateUI(5);  // no such amount: empty bar
  EXPECT_FALSE(FillShown());
  Tap(Find("Panel_Withdraw/imgBg/btnGet"));
  EXPECT_EQ(Pairo::UIManager::Instance().GetPanel<Pairo::Panel_Withdraw>(), nullptr);
  EXPECT_EQ(data().moneyQuan(), 0) << "the get button pays nothing";

  data().setMoneyQuan(5300);
  // The get button closed the first panel, so this opening has to pick up the new balance and
  // start again from the first amount.
  Pairo::Panel_Withdraw* again = Open();
  EXPECT_EQ(TextOf(Find("Panel_Withdraw/imgBg/txtMoney")), "5300 = 0.53元");
  EXPECT_DOUBLE_EQ(again->yuan(), 0.53);
  EXPECT_EQ(again->selected(), 0) << "every opening starts at 100 yuan";
  // 5300 coupons are 0.53 yuan, and 0.53 of 100 gives 0.0053.
  EXPECT_FLOAT_EQ(Bar()->value(), 0.0053f);
  Tap(Find("Panel_Withdraw/imgBg/btnClose"));
  EXPECT_EQ(Pairo::UIManager::Instance().GetPanel<Pairo::Panel_Withdraw>(), nullptr);
}

TEST_F(WithdrawPanelTest, PiggyBankClosesAndItsOtherButtonsDoNothing) {
  data().setMoneyQuan(4000);
  auto* p = Pairo::UIManager::Instance().ShowPanel<Pairo::Panel_CunQian>(panelLevel::Normal);
  ASSERT_NE(p, nullptr);
  Step();
  Tap(Find("Panel_CunQian/btnLing"));
  Tap(Find("Panel_CunQian/btnTX"));
  // The panel must still be open after both taps; otherwise the close button tested below would
  // prove nothing.
  EXPECT_NE(Pairo::UIManager::Instance().GetPanel<Pairo::Panel_CunQian>(), nullptr);
  EXPECT_EQ(data().moneyQuan(), 4000);
  Tap(Find("Panel_CunQian/btnClose"));
  EXPECT_EQ(Pairo::UIManager::Instance().GetPanel<Pairo::Panel_CunQian>(), nullptr);
}

}  // namespace
}  // namespace rewards_test
