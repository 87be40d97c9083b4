// The reward panels in the real game, played through the driver as a player would: a hint bought
// with a video reaches a task, the task panel claims it, the HUD's balance follows and the claim
// is still there at the next start.
#include <gtest/gtest.h>

#include "engine/json.h"
#include "runtime/front/driver.h"
#include "tests/support/engine_fixture.h"

using engine::Json;

namespace {

const std::string kHud = "Canvas/Normal/Panel_Game/Panel/";
const std::string kTask = "Canvas/Normal/Panel_Task/imgBg/";
const std::string kTopRow = kTask + "Scroll View/Viewport/Content/item/";

class RewardPanels : public tessaro::test::EngineTest {
 protected:
  rt::EngineOptions MakeOptions() override {
    auto o = EngineTest::MakeOptions();
    o.assetsDir.clear();  // the build's data tree ($TESSARO_ASSETS)
    return o;
  }
  Json Ask(const Json& c) {
    Json a = Json::parse(driver_->Execute(c.dump()));
    EXPECT_TRUE(a["ok"].get<bool>()) << c.dump() << " -> " << a.dump();
    return a;
  }
  void Run(float seconds) {
    Ask({{"cmd", "step"}, {"frames", int(seconds * 60)}, {"dt", 1.0 / 60}});
  }
  void Tap(const std::string& path) {
    Ask({{"cmd", "tap_node"}, {"path", path}});
    Run(0.5f);
  }
  Json Find(const std::string& path) { return Ask({{"cmd", "find"}, {"path", path}}); }
  Json Panels() { return Ask({{"cmd", "board"}})["panels"]; }
  void StartGame() {
    driver_ = std::make_unique<rt::Driver>(engine());
    engine().LoadFirstScene("GameLoader");
    Run(6);  // the loading screen, then the board falls and settles
    ASSERT_EQ(Panels(), Json::array({"Panel_Game"}));
  }

  std::unique_ptr<rt::Driver> driver_;
};

TEST_F(RewardPanels, HintReachesATaskThatTheTaskPanelPaysOnceAndKeeps) {
  StartGame();
  EXPECT_EQ(Find(kHud + "bg/txtMoneyQuan")["text"], "0");
  for (auto [button, panel] :
       {std::pair{"bg/btnTX", "Panel_Withdraw"}, {"btnFuLi", "Panel_FuLi"}}) {
    Tap(kHud + button);
    EXPECT_EQ(Panels(), Json::array({"Panel_Game", panel}));
    Tap("Canvas/Normal/" + std::string(panel) + "/imgBg/btnClose");
    EXPECT_EQ(Panels(), Json::array({"Panel_Game"}));
  }

  Ask({{"cmd", "ads"}, {"next", "reward"}, {"length", 0.5}});
  Tap(kHud + "imgDi/btnTiShi");
  Run(3);
  Tap(kHud + "btnTask");
  ASSERT_EQ(Panels(), Json::array({"Panel_Game", "Panel_Task"}));
  EXPECT_EQ(Find(kTopRow + "txtInfo")["text"], "使用1次提示");
  ASSERT_TRUE(Find(kTopRow + "btnLing")["active"].get<bool>()) << "the hint reached task 0";

  Tap(kTopRow + "btnLing");
  const int paid = std::stoi(Find(kTask + "moneyPos/txtMoney")["text"].get<std::string>());
  EXPECT_GE(paid, 9000);
  EXPECT_LT(paid, 11000);
  EXPECT_TRUE(Find("Canvas/Normal/HD_Fly")["active"].get<bool>()) << "the coupons fly";
  EXPECT_NE(Find(kTopRow + "txtInfo")["text"], "使用1次提示") << "the claimed task left the top";
  Tap(kTask + "btnClose");
  Run(1);
  EXPECT_EQ(Find(kHud + "bg/txtMoneyQuan")["text"], std::to_string(paid));

  Ask({{"cmd", "quit"}});
  driver_.reset();
  Restart();
  StartGame();
  EXPECT_EQ(Find(kHud + "bg/txtMoneyQuan")["text"], std::to_string(paid));
  Tap(kHud + "btnTask");
  EXPECT_FALSE(Find(kTopRow + "btnLing")["active"].get<bool>()) << "nothing left to claim";
}

}  // namespace
