/*
 * Tests the board from outside, through the driver's text commands, and checks what may keep a tap
 * from reaching it. Ask turns a JSON command into text, runs it and parses the reply; "step"
 * advances frames, "tap" presses a screen point and "board" reports the platform, tray and open
 * panels. The other tests mix these replies with the fixture's direct access to the controller, so
 * both views are checked against the same running scene.
 */
#include <gtest/gtest.h>

#include "engine/json.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "runtime/front/driver.h"
#include "shell/game_panels.h"
#include "shell/game_ui_manager.h"
#include "tests/board/board_scene.h"
#include "ui/ui_manager.h"

using engine::Json;

namespace board_test {
namespace {

// A plain game panel on the revive panel's template: open, it raises the board's mask.
namespace plain {
// The nested namespace keeps this class apart from other panel classes, while its name still reads
// Panel_Revive in the reply's list of panels.
PAIRO_PANEL(Panel_Revive);
}

class BoardQueryTest : public BoardSceneTest {
 protected:
  Json Ask(const Json& command) { return Json::parse(driver().Execute(command.dump())); }
  rt::Driver& driver() {
    // Made on first use and kept, so all commands of a test go to one driver; tests that never ask
    // make none.
    if (!driver_) driver_ = std::make_unique<rt::Driver>(engine());
    return *driver_;
  }
  std::unique_ptr<rt::Driver> driver_;
};

TEST_F(BoardQueryTest, BotsClearTheFirstLevelThroughTheQueryAndTaps) {
  // Asked before a scene is loaded, so the reply must be an error rather than an empty board.
  Json none = Ask({{"cmd", "board"}});
  EXPECT_EQ(none, Json({{"ok", false}, {"error", "no board"}}));

  StartAtLevel(0);
  Ask({{"cmd", "step"}, {"frames", 60}, {"dt", 1.0 / 60}});
  Json b = Ask({{"cmd", "board"}});
  ASSERT_TRUE(b["ok"]) << b.dump();
  EXPECT_EQ(b["level"], 0);
  EXPECT_EQ(b["tray"], Json::array());
  EXPECT_EQ(b["touch"], true);
  EXPECT_EQ(b["panels"], Json::array({"Panel_Game"}));
  ASSERT_EQ(b["platform"].size(), 3u);
  for (const Json& p : b["platform"]) {
    EXPECT_EQ(p["name"], "cow");
    EXPECT_EQ(p["top"], true) << p.dump();
    EXPECT_EQ(p["pos"].size(), 3u);
  }
  for (int i = 0; i < 3; ++i) {
    // The board is asked again for each tap because a taken object leaves the platform list, which
    // makes the old entry 0 stale.
    Json top = Ask({{"cmd", "board"}})["platform"][0];
    Ask({{"cmd", "tap"}, {"x", top["screen"][0]}, {"y", top["screen"][1]}});
    // 20 frames are 0.33 s, longer than the 0.22 s touch lock, so the next tap is accepted.
    Ask({{"cmd", "step"}, {"frames", 20}, {"dt", 1.0 / 60}});
    // Only the first two taps leave 1 and then 2 objects in the tray; the third cow completes the
    // triple, which merges away.
    if (i < 2) {
      EXPECT_EQ(Ask({{"cmd", "board"}})["tray"].size(), size_t(i + 1));
    }
  }
  Ask({{"cmd", "step"}, {"frames", 30}, {"dt", 1.0 / 60}});
  b = Ask({{"cmd", "board"}});
  EXPECT_EQ(b["platform"], Json::array());
  EXPECT_EQ(b["tray"], Json::array());
  EXPECT_EQ(wins_, 1);
}

TEST_F(BoardQueryTest, ObjectsBehindTheRaisedMaskAreNotOnTop) {
  StartAtLevel(0);
  Pairo::UIManager::Instance().ShowPanel<plain::Panel_Revive>(panelLevel::Normal);
  Ask({{"cmd", "step"}, {"frames", 60}, {"dt", 1.0 / 60}});
  Json b = Ask({{"cmd", "board"}});
  EXPECT_EQ(b["panels"], Json::array({"Panel_Game", "Panel_Revive"}));
  for (const Json& p : b["platform"]) EXPECT_EQ(p["top"], false) << p.dump();
}

TEST_F(BoardQueryTest, PressTakenByTheCanvasNeverReachesTheBoard) {
  StartAtLevel(0);
  Step(60);
  Json hud = Json::parse(R"({"name":"Hud","rect":{"anchorMin":[0,0],"anchorMax":[1,1]},
    "components":[{"type":"Canvas"}],
    "children":[{"name":"btn","rect":{"anchorMin":[0,0],"anchorMax":[1,1]},
                 "components":[{"type":"Image"}]}]})");
  engine::Node* canvas = engine::InstantiateJson(hud, nullptr, "test hud");
  Step();
  TapObject(ctrl().PingTaiProp[0].get());
  Step(20);
  EXPECT_TRUE(ctrl().ChooseProp.empty());
  // Tapping the same object again once the canvas is gone shows that the full-screen image, not
  // the tap point, kept the first press from the board.
  engine::Destroy(canvas);
  Step();
  TapObject(ctrl().PingTaiProp[0].get());
  EXPECT_EQ(ctrl().ChooseProp.size(), 1u);
}

TEST_F(BoardQueryTest, OpenFrameworkPanelRaisesTheMaskToo) {
  StartAtLevel(0);
  auto& panels = Lumo::UIManager::Instance();
  panels.InitCanvas();
  Lumo::UIPanelBase* panel = panels.Create("Panel_New/TestPanel", {}, Lumo::PanelMaskMode::None);
  ASSERT_NE(panel, nullptr);
  // The mask follows open panels with a delay, so a whole second passes before it is checked, both
  // here and after Close.
  Step(60);
  EXPECT_TRUE(ctrl().maskCube->enabled());
  TapObject(ctrl().PingTaiProp[0].get());
  EXPECT_TRUE(ctrl().ChooseProp.empty());
  panel->Close(false);
  Step(60);
  EXPECT_FALSE(ctrl().maskCube->enabled());
  // The manager is shared through Instance(), so its panels are cleared before the test ends.
  panels.ClearAllPanel(true);
}

}  // namespace
}  // namespace board_test
