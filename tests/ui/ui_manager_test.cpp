/*
 * Exercises the panel service with small JSON templates written to a temporary directory: panels
 * are created with or without a mask, tapped, faded and closed, while stepped frames show when
 * they go. An animated close has two stages: IsRunning turns false at its start, and the panel,
 * its mask and the result callback are dealt with once the close effects end. The service is a
 * singleton that looks panels up by template path, and a second Create on a path takes over the
 * entry. Tests therefore check the registry as well as the nodes.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/canvas.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/ui_graphics.h"
#include "framework/routine_manager.h"
#include "framework/scene_controller.h"
#include "tests/ui/canvas_fixture.h"
#include "ui/show_hide_anim.h"
#include "ui/ui_mask.h"
#include "ui/ui_panel_base.h"

namespace {

using Lumo::PanelMaskMode;
using Lumo::UIPanelBase;
using tessaro::test::LogCapture;

// A full-screen mask and small panels in a data tree of the test's own.
class UIManagerTest : public tessaro::test::CanvasTest {
 protected:
  // The templates are written while the options are built, so they are on disk before an engine
  // receives the options that name the directory.
  rt::EngineOptions MakeOptions() override {
    rt::EngineOptions o = CanvasTest::MakeOptions();
    o.assetsDir = assets_.path();
    // Anchors from 0 to 1 with a zero size stretch the mask over its whole parent, so a tap beside
    // the panel lands on it.
    const std::string full =
        R"("rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pos": [0, 0], "size": [0, 0]})";
    // The components text is appended behind the Image entry of a JSON array, so it must begin
    // with a comma or be empty.
    auto panel = [](const std::string& name, const std::string& components) {
      return R"({"name": ")" + name +
             R"(", "rect": {"pos": [0, 300], "size": [400, 300]}, "components": [)" +
             R"({"type": "Image"})" + components + "]}";
    };
    tessaro::test::WriteResource(
        assets_.path(), "FrameworkPrefabs/UIMask.json",
        R"({"name": "UIMask", )" + full +
            R"(, "components": [{"type": "Image", "color": [0, 0, 0, 0.5]}, {"type": "Lumo.UIMask"}]})");
    // Plain and Even name no UIPanelBase, yet Create returns one for them, so a template may leave
    // that component out.
    tessaro::test::WriteResource(assets_.path(), "Panels/Plain.json", panel("Plain", ""));
    // Close durations of 0.3 and 0.5 make it visible whether a panel waits for its longest effect
    // or goes when the first one ends.
    tessaro::test::WriteResource(assets_.path(), "Panels/Effects.json",
                                 panel("Effects",
                                       R"(, {"type": "Lumo.UIPanelBase"},
                 {"type": "Lumo.UIShowHideWithScale", "durationIn": 0.1, "durationOut": 0.3},
                 {"type": "Lumo.UIShowHideWithScale", "durationIn": 0.1, "durationOut": 0.5})"));
    tessaro::test::WriteResource(
        assets_.path(), "Panels/Even.json",
        panel("Even",
              R"(, {"type": "Lumo.UIShowHideWithScale", "durationIn": 0.1, "durationOut": 0.4},
                 {"type": "Lumo.UIShowHideWithScale", "durationIn": 0.1, "durationOut": 0.4})"));
    tessaro::test::WriteResource(
        assets_.path(), "Panels/Locked.json",
        panel("Locked", R"(, {"type": "Lumo.UIPanelBase", "touchEnable": false},
                           {"type": "Lumo.UIShowHideWithScale", "durationOut": 0.2})"));
    return o;
  }
  // A screen point on the mask away from the panel.
  engine::Vec2 OutsidePanel() { return {20, float(engine::Screen::height()) - 20}; }

  tessaro::test::TempDir assets_;
};

TEST_F(UIManagerTest, DefaultCreateHasABlockingMaskUnderThePanel) {
  UIPanelBase* panel = ui().Create("Panels/Plain");
  ASSERT_NE(panel, nullptr);
  engine::Node* mask = panel->maskNode();
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->parent(), ui().MainCanvas()->node());
  EXPECT_LT(mask->siblingIndex(), panel->node()->siblingIndex()) << "mask draws under the panel";
  EXPECT_EQ(ui().GetPanel("Panels/Plain"), panel);
  EXPECT_EQ(ui().GetPanelCount(), 1);

  engine::Ref<UIPanelBase> ref = panel;
  // The tap steps three frames itself, enough for a wrongly started close to show up in IsRunning.
  TapAt(OutsidePanel());
  EXPECT_TRUE(ref) << "a Block mask swallows the tap and closes nothing";
  EXPECT_TRUE(ref->IsRunning());
}

TEST_F(UIManagerTest, NoneModeMakesNoMask) {
  UIPanelBase* panel = ui().Create("Panels/Plain", {}, PanelMaskMode::None);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->maskNode(), nullptr);
  EXPECT_EQ(ui().MainCanvas()->node()->childCount(), 1);
}

TEST_F(UIManagerTest, ClickOnMaskClosesAfterTheLongestEffect) {
  int calls = 0;
  std::string seen;
  UIPanelBase* panel =
      ui().Create("Panels/Effects", {}, PanelMaskMode::ClickDisappear, [&](const std::any& r) {
        ++calls;
        // The pointer form of any_cast gives null instead of throwing when the result holds
        // another type or nothing, so seen would stay unchanged.
        if (auto* s = std::any_cast<std::string>(&r)) seen = *s;
      });
  ASSERT_NE(panel, nullptr);
  panel->SetResult(std::string("done"));
  Step(20);  // show effects end
  engine::Ref<UIPanelBase> ref = panel;
  engine::Ref<engine::Node> mask = panel->maskNode();
  TapAt(OutsidePanel());
  ASSERT_TRUE(ref);
  EXPECT_FALSE(ref->IsRunning());
  Step(18, 0.02f);  // 0.36 s + the tap frames: the 0.3 effect is over, the 0.5 one is not
  EXPECT_TRUE(ref) << "the panel waits for its longest close effect";
  EXPECT_EQ(calls, 0);
  // Together with the 18 frames before, this makes 0.6 s after the tap, past the 0.5 s effect.
  // Panel, mask and registration must all be gone, and the callback must have received the result
  // set above.
  Step(12, 0.02f);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(mask);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, "done");
  EXPECT_EQ(ui().GetPanelCount(), 0);
}

TEST_F(UIManagerTest, EqualEffectsCloseOnTheFirst) {
  UIPanelBase* panel = ui().Create("Panels/Even", {}, PanelMaskMode::None);
  ASSERT_NE(panel, nullptr);
  Step(10);
  engine::Ref<UIPanelBase> ref = panel;
  panel->Close(true);
  // With two effects of 0.4 s neither is the single longest, so the panel must not depend on
  // finding one. It is still there after 0.38 s and gone by 0.46 s.
  Step(19, 0.02f);
  EXPECT_TRUE(ref);
  Step(4, 0.02f);
  EXPECT_FALSE(ref);
}

TEST_F(UIManagerTest, MaskClickIgnoredWhenTouchDisabled) {
  UIPanelBase* panel = ui().Create("Panels/Locked", {}, PanelMaskMode::ClickDisappear);
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->touchEnabled());
  engine::Ref<UIPanelBase> ref = panel;
  // The panel is in ClickDisappear mode, so its disabled touch flag is what must keep this tap
  // from closing it.
  TapAt(OutsidePanel());
  Step(30);
  EXPECT_TRUE(ref);
  EXPECT_TRUE(ref->IsRunning());
}

TEST_F(UIManagerTest, CloseWithoutAnimationIsImmediateAndCallsBackOnce) {
  int calls = 0;
  UIPanelBase* panel =
      ui().Create("Panels/Effects", {}, PanelMaskMode::Block, [&](const std::any&) { ++calls; });
  engine::Ref<UIPanelBase> ref = panel;
  engine::Ref<engine::Node> mask = panel->maskNode();
  panel->FadeOut(0.1f);  // its completion closes too, in a later frame
  // Closing without animation calls back and drops the registration before it returns, as no frame
  // is stepped before the checks.
  panel->Close(false);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(ui().GetPanelCount(), 0);
  // No frame has run since the first Close, so the panel object still exists and the raw pointer
  // can be used. Neither this call nor the fade that completes later may call back again.
  panel->Close(false);
  Step(30);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(mask);
  EXPECT_EQ(calls, 1);
}

TEST_F(UIManagerTest, FadeOutFadesThenClosesWithAnimation) {
  int calls = 0;
  UIPanelBase* panel =
      ui().Create("Panels/Effects", {}, PanelMaskMode::Block, [&](const std::any&) { ++calls; });
  Step(10);
  engine::Ref<UIPanelBase> ref = panel;
  // The lambda starts the fade before it looks the group up, because the mask template lists no
  // CanvasGroup and the fade has to supply it.
  auto* maskGroup = [&] {
    panel->FadeOut(0.3f);
    return panel->maskNode()->GetBehaviour<engine::CanvasGroup>();
  }();
  ASSERT_NE(maskGroup, nullptr);
  // The 0.3 s fade is over, but the panel still exists because its 0.5 s close effect starts only
  // now. The 0.6 s stepped afterwards outlast that effect.
  Step(16, 0.02f);  // 0.32 s
  ASSERT_TRUE(ref);
  EXPECT_FLOAT_EQ(panel->node()->GetBehaviour<engine::CanvasGroup>()->alpha(), 0.0f);
  EXPECT_FLOAT_EQ(maskGroup->alpha(), 0.0f);
  EXPECT_FALSE(ref->IsRunning()) << "the fade's end starts the close";
  Step(30, 0.02f);
  EXPECT_FALSE(ref);
  EXPECT_EQ(calls, 1);
}

TEST_F(UIManagerTest, FadeInStartsTransparent) {
  UIPanelBase* panel = ui().Create("Panels/Plain");
  panel->FadeIn(0.5f);
  auto* group = panel->node()->GetBehaviour<engine::CanvasGroup>();
  ASSERT_NE(group, nullptr);
  // FadeIn sets the alpha to zero before a frame runs; otherwise the panel could be drawn opaque
  // once before it fades in.
  EXPECT_EQ(group->alpha(), 0.0f);
  Step(30, 0.02f);
  EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
  // A second fade reuses the same group.
  panel->FadeIn(0.5f);
  EXPECT_EQ(panel->node()->GetBehaviours<engine::CanvasGroup>().size(), 1u);
}

TEST_F(UIManagerTest, ClearAllPanelClosesOrJustForgets) {
  struct Case {
    bool close;
    bool panelsRemain;
  };
  for (Case c : {Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(c.close);
    engine::Ref<UIPanelBase> a = ui().Create("Panels/Plain");
    engine::Ref<UIPanelBase> b = ui().Create("Panels/Effects");
    // With true the panels are closed; with false the service merely empties its registry and
    // leaves their nodes on the canvas.
    ui().ClearAllPanel(c.close);
    EXPECT_EQ(ui().GetPanelCount(), 0);
    // A single frame suffices even for the Effects panel and its 0.5 s close effect, so clearing
    // closes panels without animation.
    Step();
    EXPECT_EQ(bool(a), c.panelsRemain);
    EXPECT_EQ(bool(b), c.panelsRemain);
    // Forgotten panels are closed by hand, so that the next case does not start with them on the
    // canvas.
    if (a) a->Close(false);
    if (b) b->Close(false);
    Step();
  }
}

TEST_F(UIManagerTest, ReplacedRegistrationSurvivesTheOldPanelsClose) {
  UIPanelBase* first = ui().Create("Panels/Effects");
  first->Close(true);  // still animating out
  UIPanelBase* second = ui().Create("Panels/Effects");
  EXPECT_EQ(ui().GetPanel("Panels/Effects"), second);
  // 0.8 s let the first panel's 0.5 s close finish while the second one holds the same path. On
  // its end a panel may drop the entry only if that entry is still its own.
  Step(40, 0.02f);
  EXPECT_EQ(ui().GetPanel("Panels/Effects"), second)
      << "the old panel's end must not drop the new registration";
}

TEST_F(UIManagerTest, ASecondCreateOnAnOpenPathLeavesTheFirstForClearAllPanel) {
  engine::Ref<UIPanelBase> first = ui().Create("Panels/Plain");
  engine::Ref<UIPanelBase> second = ui().Create("Panels/Plain");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(ui().GetPanel("Panels/Plain"), second.get());
  // The first panel can no longer be found through its path, so clearing has to reach panels
  // beyond the current path entries.
  ui().ClearAllPanel(true);
  Step();
  EXPECT_FALSE(second);
  EXPECT_FALSE(first) << "the panel whose entry was taken is closed as well";
}

TEST_F(UIManagerTest, ASecondCloseWhileClosingLetsTheFirstAnimationEnd) {
  int calls = 0;
  UIPanelBase* panel =
      ui().Create("Panels/Effects", {}, PanelMaskMode::None, [&](const std::any&) { ++calls; });
  Step(10);
  engine::Ref<UIPanelBase> ref = panel;
  panel->Close(true);
  Step(15, 0.02f);  // 0.3 s of the 0.5 s close
  ASSERT_TRUE(ref);
  panel->Close(true);  // must not start the close effects over
  // This is 0.54 s after the first Close. Had the second call restarted the 0.5 s effect at 0.3 s,
  // the panel would have lasted until 0.8 s.
  Step(12, 0.02f);
  EXPECT_FALSE(ref) << "closed 0.5 s after the first Close";
  EXPECT_EQ(calls, 1);
}

TEST_F(UIManagerTest, ARoutineCanWaitForAPanelToClose) {
  UIPanelBase* panel = ui().Create("Panels/Plain");
  bool closed = false;
  // The operation and the flag are parameters, not captures: a coroutine copies its parameters
  // into its own frame, while captures stay in the lambda object and are valid only as long as
  // that lives.
  auto waiter = [](std::shared_ptr<engine::AsyncOperation> wait, bool* done) -> engine::Routine {
    co_await wait;
    *done = true;
  };
  auto wait = panel->WaitClose();
  ASSERT_NE(wait, nullptr);
  EXPECT_TRUE(wait->routine);
  Norvane::RoutineManager::Instance().StartRoutine(waiter(wait, &closed));
  Step(5);
  EXPECT_FALSE(closed);
  EXPECT_FALSE(wait->isDone());
  panel->Close(false);
  // Gives the routines frames in which to notice the close, since the waiter resumes through
  // stepped frames.
  Step(3);
  EXPECT_TRUE(wait->isDone());
  EXPECT_TRUE(closed);
}

TEST_F(UIManagerTest, MissingTemplateAndPathAreLogged) {
  LogCapture log;
  EXPECT_EQ(ui().Create("Panels/Nope"), nullptr);
  EXPECT_TRUE(log.Contains("Panels/Nope"));
  EXPECT_EQ(ui().GetPanelCount(), 0);
  EXPECT_EQ(ui().MainCanvas()->node()->childCount(), 0) << "no mask is left behind";
  EXPECT_EQ(ui().GetPanel("Panels/Nope"), nullptr);
  EXPECT_TRUE(log.Contains("get panel is null,Path:Panels/Nope"));
}

TEST_F(UIManagerTest, AlertCanvasIsMadeOnceAndSortsOnTop) {
  engine::Canvas* alert = ui().AlertCanvas();
  ASSERT_NE(alert, nullptr);
  // A repeated set-up, as a further scene would cause, must reuse the alert canvas. It survives
  // scene loads, so making another one at each set-up would pile them up.
  ui().InitCanvas();
  EXPECT_EQ(ui().AlertCanvas(), alert);
  EXPECT_EQ(alert->sortingOrder(), 99);
  EXPECT_TRUE(alert->node()->survivesSceneLoad());
  EXPECT_EQ(engine::FindNode("AlertCanvas"), alert->node());
}

TEST_F(UIManagerTest, MissingMainCanvasIsLoggedAndKept) {
  engine::Canvas* before = ui().MainCanvas();
  engine::Node* canvasNode = engine::FindNode("Canvas");
  // Renaming hides the canvas from the lookup by name while the object itself lives on, so the
  // pointer kept by the service stays valid.
  canvasNode->SetName("Other");
  LogCapture log;
  ui().InitCanvas();
  EXPECT_TRUE(log.Contains("Canvas is null"));
  EXPECT_EQ(ui().MainCanvas(), before);
}

// The uniform scenes reach the panel service through the hooks it installs.
TEST_F(UIManagerTest, UniformScenesSetUpAndClearThePanelService) {
  engine::Ref<UIPanelBase> panel = ui().Create("Panels/Plain");
  Norvane::SceneController::Instance().AttachScene("GameScene");
  // The old canvas is renamed so that the lookup by name can find only the new one.
  engine::FindNode("Canvas")->SetName("Old");
  engine::Node* next = engine::Node::Create("Canvas");
  next->AddBehaviour<Lumo::CanvasManager>();
  // The test does not call InitCanvas here, so the new main canvas has to arrive through the hook
  // that the scene's Init runs.
  scene()->Init();
  EXPECT_EQ(ui().MainCanvas()->node(), next);
  scene()->Destroy();
  EXPECT_EQ(ui().GetPanelCount(), 0);
  Step();
  EXPECT_TRUE(panel) << "clearing at a scene's end only forgets the panels";
}

}  // namespace
