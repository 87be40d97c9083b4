/*
 * Runs Pairo::UIManager against a loaded GameScene: opening, finding, closing and reopening
 * panels, a missing template, a panel that closes itself, and a scene reload. CountingPanel
 * tallies its lifecycle hooks in static counters, which outlive the panel objects and so can be
 * read after a close; the fixture zeroes them for each test. Closing has two stages: the manager
 * forgets the panel at once, while the node is only expected to be gone from its parent after the
 * next frame, hence the Step before children are counted.
 */
#include <gtest/gtest.h>

#include "engine/node.h"
#include "engine/scene.h"
#include "shell/game_panels.h"
#include "shell/game_ui_manager.h"
#include "tests/shell/shell_fixture.h"

namespace {
// Counts its steps; hides itself from a "handler".
class CountingPanel : public BasePanel {
 public:
  static inline int inits = 0, shows = 0, events = 0, destroys = 0, removes = 0;
  CountingPanel() { m_path = "Panel_New/Panel_GameOver"; }
  std::string TypeName() const override { return "Pairo.CountingPanel"; }
  void CloseFromHandler() {
    Pairo::UIManager::Instance().HidePanel<CountingPanel>();
    handlerFinished = node() == nullptr;  // the object is still alive here
  }
  bool handlerFinished = false;

 protected:
  void _OnInit() override { ++inits; }
  void _OnShow() override { ++shows; }
  void _AddEvent() override { ++events; }
  void _OnDestroy() override { ++destroys; }
  void _RemoveAtAll() override { ++removes; }
};

// Names a template that the fixture's data tree does not hold, so opening it has to fail before
// _OnInit.
class MissingPanel : public BasePanel {
 public:
  static inline int inits = 0;
  MissingPanel() { m_path = "Panel_New/Nowhere"; }
  std::string TypeName() const override { return "Pairo.MissingPanel"; }

 protected:
  void _OnInit() override { ++inits; }
};
}  // namespace

class PanelManager : public tessaro::test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    engine().LoadFirstScene("GameScene");
    Step();
    CountingPanel::inits = CountingPanel::shows = CountingPanel::events = 0;
    CountingPanel::destroys = CountingPanel::removes = 0;
  }
  // Bound when the fixture is constructed, before SetUp makes the engine.
  Pairo::UIManager& ui = Pairo::UIManager::Instance();
};

TEST_F(PanelManager, OpenFindCloseAndReopenOnEachLevel) {
  for (panelLevel level : {panelLevel::Normal, panelLevel::Window, panelLevel::Tips}) {
    const char* levelName = level == panelLevel::Normal   ? "Normal"
                            : level == panelLevel::Window ? "Window"
                                                          : "Tips";
    engine::Node* levelNode = engine::FindNode(std::string("Main/Canvas/") + levelName);
    // A level can already hold other panels, such as the HUD in Normal, so the test compares with
    // a baseline instead of a fixed count.
    int before = levelNode->childCount();
    CountingPanel* p = ui.ShowPanel<CountingPanel>(level);
    ASSERT_NE(p, nullptr) << levelName;
    EXPECT_EQ(ui.ShowPanel<CountingPanel>(level), p) << "a second show returns the open panel";
    EXPECT_EQ(ui.GetPanel<CountingPanel>(), p);
    EXPECT_EQ(levelNode->childCount(), before + 1) << levelName;
    ui.HidePanel<CountingPanel>();
    EXPECT_EQ(ui.GetPanel<CountingPanel>(), nullptr);
    Step();
    EXPECT_EQ(levelNode->childCount(), before) << levelName;
  }
  EXPECT_EQ(CountingPanel::inits, 3) << "each reopening builds a fresh panel";
  // Six ShowPanel calls give three shows: showing a panel that is already open and active runs no
  // hook again.
  EXPECT_EQ(CountingPanel::shows, 3);
  EXPECT_EQ(CountingPanel::events, 3);
  EXPECT_EQ(CountingPanel::destroys, 3);
  EXPECT_EQ(CountingPanel::removes, 3);
  ui.HidePanel<CountingPanel>();  // not open: nothing
  EXPECT_EQ(CountingPanel::destroys, 3);
}

TEST_F(PanelManager, HiddenNodeIsShownAgainAndRefreshed) {
  CountingPanel* p = ui.ShowPanel<CountingPanel>(panelLevel::Normal);
  // Deactivating the node directly goes round the manager, so the panel stays registered and the
  // next ShowPanel has to reactivate it.
  p->node()->SetActive(false);
  EXPECT_EQ(ui.ShowPanel<CountingPanel>(panelLevel::Normal), p);
  EXPECT_TRUE(p->node()->activeSelf());
  EXPECT_EQ(CountingPanel::shows, 2);
  EXPECT_EQ(CountingPanel::inits, 1);
}

TEST_F(PanelManager, MissingTemplateGivesNullAndRegistersNothing) {
  tessaro::test::LogCapture log;
  EXPECT_EQ(ui.ShowPanel<MissingPanel>(panelLevel::Normal), nullptr);
  EXPECT_TRUE(log.Contains("UIManager __Createpanel :Panel_New/Nowhere is not find"));
  EXPECT_EQ(MissingPanel::inits, 0);
  EXPECT_EQ(ui.GetPanel<MissingPanel>(), nullptr);
}

TEST_F(PanelManager, APanelMayCloseItselfAndSceneReloadsMakePanelsAnew) {
  CountingPanel* p = ui.ShowPanel<CountingPanel>(panelLevel::Normal);
  p->CloseFromHandler();
  // Reading p after the close works only because the manager keeps the object until a later frame.
  EXPECT_TRUE(p->handlerFinished);
  Step();
  // The game scene is loaded again: the old panel's node is gone with it.
  CountingPanel* q = ui.ShowPanel<CountingPanel>(panelLevel::Normal);
  ASSERT_NE(q, nullptr);
  // No HidePanel comes first, so q is still registered when its node dies. ShowPanel has to notice
  // this and build a panel with a live node.
  engine::SceneManager::LoadScene("GameScene");
  Step(2);
  CountingPanel* r = ui.ShowPanel<CountingPanel>(panelLevel::Normal);
  ASSERT_NE(r, nullptr);
  ASSERT_NE(r->node(), nullptr);
  EXPECT_TRUE(r->node()->IsChildOf(engine::FindNode("Main/Canvas/Normal")));
  std::vector<std::string> open = ui.OpenPanelNames();
  // The stale entry must be replaced, not joined by a second one.
  EXPECT_EQ(std::count(open.begin(), open.end(), "CountingPanel"), 1);
}
