/*
 * Drives the alert service through a running engine: toasts, one- and two-button dialogs and the
 * loading overlay are shown, frames of chosen length are stepped, and the node tree is checked for
 * what remains. The service is a singleton that outlives a single test, so the fixture drops its
 * cached templates during set-up and resets the text source and the overlay during tear-down.
 * Objects that are expected to disappear are held in an engine::Ref, which turns false once its
 * object is destroyed, where a raw pointer would dangle.
 */
#include "ui/alert.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/canvas.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/rect_transform.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "tests/ui/data_tree_fixture.h"
#include "ui/alert_manager.h"
#include "ui/alert_ok.h"
#include "ui/loading_panels.h"

namespace {

using Lumo::AlertManager;

class AlertTest : public tessaro::test::DataTreeTest {
 protected:
  void SetUp() override {
    DataTreeTest::SetUp();
    AlertManager::Instance().ClearTemplateCache();  // each test reads its own data tree
  }
  void TearDown() override {
    // The text source is static, so a lambda installed by one test would otherwise still answer
    // key lookups in the next.
    AlertManager::SetTextSource(nullptr);
    AlertManager::Instance().HideLoading();
    DataTreeTest::TearDown();
  }
  AlertManager& alerts() { return AlertManager::Instance(); }
  // The screen width in canvas units, the unit sizeDelta uses: pixels divided by the canvas scale.
  // For example, 1920 pixels at a scale of 1.5 give 1280 units.
  float CanvasWidth() { return float(engine::Screen::width()) / ui().AlertCanvas()->scaleFactor(); }
};

TEST_F(AlertTest, ToastWidthIsClampedBetweenMinimumAndScreenShare) {
  struct Case {
    std::string text;
    bool atMinimum;
  };
  // Two letters fall on the lower bound of 500 units and 200 wide ones on the upper bound of 0.56
  // of the canvas width. The upper bound exceeds the lower one on canvases wider than about 893
  // units (500 / 0.56).
  for (const Case& c : {Case{"OK", true}, Case{std::string(200, 'W'), false}}) {
    Lumo::Alert* toast = alerts().Show(c.text);
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->infoText()->text(), c.text);
    float width = toast->background()->rect()->sizeDelta.x;
    if (c.atMinimum)
      EXPECT_FLOAT_EQ(width, 500);
    else
      EXPECT_NEAR(width, 0.56f * CanvasWidth(), 0.5f);
    toast->OnClose(false);
  }
}

TEST_F(AlertTest, AMissingToastTemplateIsLoggedAndShowsNothing) {
  std::filesystem::remove(assets_ / "Resources/CW_Alert.json");
  // Without this, a template loaded before the file was removed could still be served from the
  // cache.
  engine::Resources::ClearCache();
  const size_t before = ui().AlertCanvas()->node()->childCount();
  tessaro::test::LogCapture log;
  EXPECT_EQ(alerts().Show("保存成功"), nullptr);
  EXPECT_EQ(alerts().ShowLan("key"), nullptr);
  int reports = 0;
  // The condition adds 1 for a line that is both at Error level and carries the text, so one
  // report from Show and one from ShowLan make 2.
  for (auto& [level, text] : log.lines())
    reports += level == engine::LogLevel::Error &&
               text.find("toast template not found: CW_Alert") != std::string::npos;
  EXPECT_EQ(reports, 2) << "each Show tries again and says why";
  EXPECT_EQ(ui().AlertCanvas()->node()->childCount(), before);
}

TEST_F(AlertTest, ToastAnimatesOutAndRemovesItselfEvenWhenPaused) {
  engine::Time::SetTimeScale(0);  // the game paused: toasts still go
  Lumo::Alert* toast = alerts().Show("保存成功", 1.6f);
  engine::Ref<engine::Node> node = toast->node();
  Step(95, 1.0f / 60);  // 1.58 s
  EXPECT_EQ(toast->playedAnimation(), "");
  // Frame 98 ends at about 1.63 s, just past the 1.6 s hold, so the out animation has begun while
  // the node still exists.
  Step(3, 1.0f / 60);
  ASSERT_TRUE(node);
  EXPECT_EQ(toast->playedAnimation(), "AlertAnimationOut");
  Step(27, 1.0f / 60);  // 0.45 s of the 0.5 s out animation
  EXPECT_TRUE(node);
  // 131 frames make about 2.18 s, beyond the 1.6 s hold plus the 0.5 s animation.
  Step(6, 1.0f / 60);
  engine::Time::SetTimeScale(1);
  EXPECT_FALSE(node);
}

TEST_F(AlertTest, ToastsGoWithTheSceneSwitch) {
  engine::SceneManager::LoadScene("GameScene");  // a named scene to leave
  Step();
  // The 10 s hold is far longer than the frames stepped here, so the toast's end must come from
  // the scene switch and not from its own timing.
  engine::Ref<engine::Node> node = alerts().Show("bye", 10)->node();
  engine::SceneManager::LoadScene("GameScene");
  Step(2);
  EXPECT_FALSE(node) << "no toast stays on the persistent canvas";
}

TEST_F(AlertTest, ShowLanLooksTheKeyUp) {
  // Keys other than "noads" come back unchanged, so the translated text can appear only if the
  // lookup went through this source.
  AlertManager::SetTextSource([](std::string_view key) {
    return key == "noads" ? std::string("暂无广告") : std::string(key);
  });
  Lumo::Alert* toast = alerts().ShowLan("noads", 1.6f);
  ASSERT_NE(toast, nullptr);
  EXPECT_EQ(toast->infoText()->text(), "暂无广告");
}

TEST_F(AlertTest, TwoButtonDialogCallsOnlyThePressedSideAfterClosing) {
  struct Case {
    const char* press;
    int ok, cancel;
  };
  for (Case c : {Case{"cancel", 0, 1}, Case{"ok", 1, 0}}) {
    SCOPED_TRACE(c.press);
    int ok = 0, cancel = 0;
    Lumo::AlertOK* dialog = alerts().AlertOkAndCancel(
        "删除存档？", [&] { ++ok; }, [&] { ++cancel; });
    ASSERT_NE(dialog, nullptr);
    // okButton belongs to the one-button layout; with two buttons, okButton1 takes its place
    // beside cancelButton.
    EXPECT_FALSE(dialog->okButton()->node()->activeSelf());
    EXPECT_TRUE(dialog->okButton1()->node()->activeSelf());
    EXPECT_TRUE(dialog->cancelButton()->node()->activeSelf());
    EXPECT_EQ(dialog->message()->text(), "删除存档？");
    Step(30);  // the show effect ends
    engine::Ref<Lumo::AlertOK> ref = dialog;
    engine::Button* pressed =
        std::string(c.press) == "ok" ? dialog->okButton1() : dialog->cancelButton();
    // TapNode steps three frames itself, so the zero count checked next covers the frames right
    // after the press too.
    ASSERT_TRUE(TapNode(pressed->node()));
    EXPECT_EQ(ok + cancel, 0) << "callbacks wait for the close animation";
    TapNode(pressed->node());  // a second press while closing changes nothing
    Step(30);
    EXPECT_FALSE(ref);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(cancel, c.cancel);
  }
}

TEST_F(AlertTest, DialogsClosedWithoutAnAnswer) {
  int okOnly = 0, ok = 0, cancel = 0;
  Lumo::AlertOK* single = alerts().AlertOK("提示", [&] { ++okOnly; });
  ASSERT_NE(single, nullptr);
  EXPECT_TRUE(single->okButton()->node()->activeSelf());
  EXPECT_FALSE(single->cancelButton()->node()->activeSelf());
  ui().ClearAllPanel(true);
  Step(30);
  EXPECT_EQ(okOnly, 1) << "the one-button dialog's callback runs however it closes";

  ASSERT_NE(alerts().AlertOkAndCancel(
                "?", [&] { ++ok; }, [&] { ++cancel; }),
            nullptr);
  ui().ClearAllPanel(true);
  Step(30);
  // Closing a two-button dialog without a press counts as no answer, so neither callback runs,
  // unlike the one-button dialog above.
  EXPECT_EQ(ok + cancel, 0);
}

TEST_F(AlertTest, DialogMaskSwallowsTouchesOutside) {
  int ok = 0;
  engine::Ref<Lumo::AlertOK> dialog = alerts().AlertOK("m", [&] { ++ok; });
  Step(30);
  TapAt({10, 10});
  Step(30);
  EXPECT_TRUE(dialog);
  EXPECT_EQ(ok, 0);
}

TEST_F(AlertTest, LoadingTimeOutCountsFromTheLatestShow) {
  Lumo::CWLoadingPanel* panel = alerts().ShowLoading({}, 5);
  ASSERT_NE(panel, nullptr);
  engine::Ref<engine::Node> node = panel->node();
  Step(20, 0.1f);  // 2 s
  alerts().HideLoading();
  EXPECT_FALSE(node->activeSelf());
  EXPECT_EQ(alerts().ShowLoading({}, 5), panel) << "the overlay is made once and reused";
  EXPECT_TRUE(node->activeSelf());
  // Were the first time-out still armed, it would have hidden the overlay 5 s after the first
  // show, which is 3 s into the second one.
  Step(35, 0.1f);  // 5.5 s after the first show
  EXPECT_TRUE(node->activeSelf());
  // 3.5 s plus 1.6 s is 5.1 s after the second show, just past its own limit.
  Step(16, 0.1f);
  EXPECT_FALSE(node->activeSelf());
}

TEST_F(AlertTest, SecondShowLoadingStaysOnTopAndRearms) {
  Lumo::CWLoadingPanel* panel = alerts().ShowLoading({}, 1);
  engine::Node* node = panel->node();
  // The toast becomes a later sibling and so draws over the overlay, until ShowLoading moves the
  // overlay back to the end.
  alerts().Show("a toast drawn above it for now");
  EXPECT_NE(node->siblingIndex(), node->parent()->childCount() - 1);
  Step(5, 0.1f);
  EXPECT_EQ(alerts().ShowLoading({}, 1), panel);
  EXPECT_EQ(node->siblingIndex(), node->parent()->childCount() - 1);
  Step(7, 0.1f);  // 1.2 s after the first show, 0.7 s after the second
  EXPECT_TRUE(node->activeSelf());
  Step(4, 0.1f);
  EXPECT_FALSE(node->activeSelf());
}

TEST_F(AlertTest, LoadingTimeOutSurvivesASceneSwitch) {
  engine::Ref<engine::Node> node = alerts().ShowLoading({}, 2)->node();
  Step(10, 0.1f);      // 1 s of the 2 s
  AttachFreshScene();  // the old scene, with its timers, is gone
  Step(8, 0.1f);
  EXPECT_TRUE(node->activeSelf());
  // The overlay has now been up for 2.3 s. A time-out started afresh at the switch would have
  // counted just 1.3 s, so the first second must have been kept.
  Step(5, 0.1f);
  EXPECT_FALSE(node->activeSelf()) << "the rest of the time-out ran in the new scene";
}

}  // namespace
