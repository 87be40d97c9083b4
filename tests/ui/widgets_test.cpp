/*
 * Drives the UI widgets on a live canvas: a test builds nodes or instantiates a JSON template
 * under the main canvas, calls the widget, advances time with Step and then reads back texts,
 * positions, materials or active flags. Step counts are chosen from the widgets' durations, so
 * changing a duration or a step length means working out the counts again. Two further fixtures
 * override MakeOptions to change the data the engine starts with: one points it at a separate
 * directory, the other adds a template file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/canvas.h"
#include "engine/node.h"
#include "engine/pool.h"
#include "engine/rect_transform.h"
#include "engine/ui_graphics.h"
#include "engine/ui_widgets.h"
#include "tests/ui/canvas_fixture.h"
#include "tests/ui/data_tree_fixture.h"
#include "ui/button_widgets.h"
#include "ui/scrol_number_text.h"
#include "ui/ui_effects.h"
#include "ui/ui_fitters.h"

namespace {

class WidgetsTest : public tessaro::test::CanvasTest {
 protected:
  // Without a parent the node goes directly below the main canvas. EnsureRect comes before any
  // component is added, so widgets find a rect on the node.
  engine::Node* UiNode(const std::string& name, engine::Node* parent = nullptr) {
    engine::Node* n = engine::Node::Create(name, parent ? parent : ui().MainCanvas()->node());
    n->EnsureRect();
    return n;
  }
};

// The tick counts show that a roll ends on the tick that would pass the target, not on the one
// that lands on it. From 0 to -10 in steps of -1, tick 10 shows -10 and tick 11 is clamped and
// stops, hence 11.
TEST_F(WidgetsTest, RollingNumberReachesItsTarget) {
  struct Case {
    int from, to, addTimes;
    std::vector<int> firstShown;  // the first values shown
    int ticks;                    // timer ticks until it stops
  };
  const std::vector<Case> cases = {
      {0, 100, 30, {3, 6, 9}, 34},  // 3 .. 99, then 102 clamped to 100
      {0, 5, 30, {1, 2, 3}, 6},     // integer step 0 becomes 1; 6 is clamped to 5
      {0, -10, 30, {-1, -2}, 11},
      {0, 7, 0, {7}, 2},  // no steps asked for: one step of the whole way, then the clamp
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    engine::Node* n = UiNode("num");
    auto* text = n->AddBehaviour<engine::Text>();
    auto* roll = n->AddBehaviour<Lumo::ScrolNumberText>();
    roll->AddTimes = c.addTimes;
    roll->ScrolToNumber(c.from, c.to);
    EXPECT_EQ(text->text(), std::to_string(c.from));
    std::vector<int> shown;
    int frames = 0;
    // One Step of this length is meant to fire one timer tick, so frames counts ticks. With
    // addTimes 0 the divisor becomes 1 and the tick is the whole ShowTime.
    const float tick = roll->ShowTime / float(c.addTimes > 0 ? c.addTimes : 1);
    // The cap of 200 turns a roll that never stops into a failed count instead of an endless loop.
    while (roll->rolling() && frames < 200) {
      Step(1, tick);
      ++frames;
      // Only changes are recorded, so the clamped last tick adds nothing when the target is
      // already shown: 0 to 5 takes 6 frames but records 1, 2, 3, 4, 5.
      if (shown.empty() || std::to_string(shown.back()) != text->text())
        shown.push_back(std::stoi(text->text()));
    }
    EXPECT_EQ(roll->currentNumber(), c.to);
    EXPECT_EQ(text->text(), std::to_string(c.to));
    EXPECT_EQ(frames, c.ticks);
    // This must be an ASSERT, because the range built below would run past the end of a shorter
    // vector.
    ASSERT_GE(shown.size(), c.firstShown.size());
    EXPECT_EQ(std::vector<int>(shown.begin(), shown.begin() + c.firstShown.size()), c.firstShown);
    engine::Destroy(n);
    Step();
  }
}

// The overload with one argument takes its start from the widget itself. Ten steps leave the first
// roll unfinished, which the two bounds on midway confirm before the direction is reversed.
TEST_F(WidgetsTest, SecondRollStartsFromTheShownValue) {
  engine::Node* n = UiNode("num");
  auto* text = n->AddBehaviour<engine::Text>();
  auto* roll = n->AddBehaviour<Lumo::ScrolNumberText>();
  roll->ScrolToNumber(300);
  Step(10, 1.0f / 30);
  int midway = roll->currentNumber();
  EXPECT_GT(midway, 0);
  EXPECT_LT(midway, 300);
  roll->ScrolToNumber(0);
  Step(1, 1.0f / 30);
  EXPECT_LT(roll->currentNumber(), midway) << "the new roll goes down from where it was";
  Step(60, 1.0f / 30);
  EXPECT_EQ(text->text(), "0");
}

TEST_F(WidgetsTest, ARollEndsAtTheLastTargetAlsoWhenItIsTheNumberShown) {
  engine::Node* n = UiNode("num");
  auto* text = n->AddBehaviour<engine::Text>();
  auto* roll = n->AddBehaviour<Lumo::ScrolNumberText>();
  roll->ScrolToNumber(300);
  Step(10, 1.0f / 30);
  const int midway = roll->currentNumber();
  ASSERT_TRUE(roll->rolling());
  // The distance is zero, yet the call must still replace the running roll. If it returned early,
  // the following 60 steps would carry the old roll on towards 300.
  roll->ScrolToNumber(midway);  // the new target is the value on screen
  Step(60, 1.0f / 30);
  EXPECT_FALSE(roll->rolling());
  EXPECT_EQ(roll->currentNumber(), midway);
  EXPECT_EQ(text->text(), std::to_string(midway));
}

// Three levels of images show how deep the greying reaches: the button and its icon change
// material, while the image below the icon keeps its own.
TEST_F(WidgetsTest, GreyButtonGreysItselfAndDirectChildrenOnly) {
  engine::Node* b = UiNode("btn");
  auto* image = b->AddBehaviour<engine::UiImage>();
  b->AddBehaviour<engine::Button>();
  engine::Node* child = UiNode("icon", b);
  auto* childImage = child->AddBehaviour<engine::UiImage>();
  UiNode("label", b);  // no image: skipped
  auto* grandchildImage = UiNode("deep", child)->AddBehaviour<engine::UiImage>();
  auto* grey = b->AddBehaviour<Lumo::GrayButton>();
  using M = engine::UiImage::Material;

  grey->SetInteractable(false);
  EXPECT_FALSE(grey->GetBtn()->interactable());
  EXPECT_EQ(image->material(), M::Grey);
  EXPECT_EQ(childImage->material(), M::Grey);
  EXPECT_EQ(grandchildImage->material(), M::Normal);
  // The grey look comes from the material alone, so the image's colour must stay untouched.
  EXPECT_EQ(image->color(), engine::Color::White());
  grey->SetInteractable(true);
  EXPECT_TRUE(grey->interactable());
  EXPECT_EQ(image->material(), M::Normal);
  EXPECT_EQ(childImage->material(), M::Normal);
}

// A data tree without the grey material.
class GreyButtonWithoutMaterial : public tessaro::test::CanvasTest {
 protected:
  // This reads assets_, so it must run after the members are constructed. A call from a base
  // constructor would not reach this override.
  rt::EngineOptions MakeOptions() override {
    rt::EngineOptions o = CanvasTest::MakeOptions();
    o.assetsDir = assets_.path();
    return o;
  }
  tessaro::test::TempDir assets_;
};

TEST_F(GreyButtonWithoutMaterial, WarnsAndLeavesTheImagesAsTheyAre) {
  engine::Node* b = engine::Node::Create("btn", ui().MainCanvas()->node());
  auto* image = b->AddBehaviour<engine::UiImage>();
  b->AddBehaviour<engine::Button>();
  // Capturing starts before the component is added, so the single expected warning covers both
  // adding it and switching it.
  tessaro::test::LogCapture log;
  auto* grey = b->AddBehaviour<Lumo::GrayButton>();
  grey->SetInteractable(false);
  // The missing material affects only the look; the button itself must still be disabled.
  EXPECT_FALSE(grey->GetBtn()->interactable());
  EXPECT_EQ(image->material(), engine::UiImage::Material::Normal);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains("garyMaterial is null"));
}

TEST_F(WidgetsTest, SwitchShowsOneButtonAndReportsClicks) {
  // The two refs name the child nodes, which ties the switch to its buttons without any code in
  // the test.
  engine::TemplatePtr t = std::make_shared<engine::Template>("test/Switch", engine::Json::parse(R"({
        "name": "Switch", "rect": {"size": [300, 150]},
        "components": [{"type": "Lumo.SwitchBtn", "onBtn": {"ref": "on"}, "offBtn": {"ref": "off"}}],
        "children": [
          {"name": "on", "rect": {"size": [300, 150]}, "components": [{"type": "Image"}, {"type": "Button"}]},
          {"name": "off", "rect": {"size": [300, 150]}, "components": [{"type": "Image"}, {"type": "Button"}]}
        ]})"));
  engine::Node* n = engine::Instantiate(t, ui().MainCanvas()->node());
  auto* sw = n->GetBehaviour<Lumo::SwitchBtn>();
  std::vector<bool> reported;
  sw->OnValueChanged([&](bool v) { reported.push_back(v); });
  sw->SetIsOn(true);
  EXPECT_TRUE(n->Find("on")->activeSelf());
  EXPECT_FALSE(n->Find("off")->activeSelf());
  EXPECT_TRUE(reported.empty()) << "setting the value reports nothing";
  // A tap on the visible button flips the state and reports the new value, so tapping "on" gives
  // false and tapping "off" gives true.
  ASSERT_TRUE(TapNode(n->Find("on")));
  EXPECT_FALSE(sw->isOn());
  EXPECT_FALSE(n->Find("on")->activeSelf());
  EXPECT_TRUE(n->Find("off")->activeSelf());
  ASSERT_TRUE(TapNode(n->Find("off")));
  EXPECT_EQ(reported, (std::vector<bool>{false, true}));
}

// The widths over heights are about 0.46, 0.75, 1.78 and 1.0. The first and third expect 1, the
// middle ratios 0, so the result does not simply rise with the aspect.
TEST_F(WidgetsTest, CanvasFixMatchesByAspect) {
  struct Case {
    int w, h;
    float match;
  };
  for (Case c :
       {Case{1080, 2340, 1}, Case{1200, 1600, 0}, Case{1920, 1080, 1}, Case{1000, 1000, 0}})
    EXPECT_EQ(Lumo::CanvasFix::MatchFor(c.w, c.h), c.match) << c.w << "x" << c.h;
}

// With moveSpeed 1.0 a sweep lasts one second and runs from -300 to 300, or 6 units per step of
// 0.01 s. The tolerances of 10 and 8 therefore allow for about one step of timing slack.
TEST_F(WidgetsTest, LightSweepsAcrossItsParentAndStops) {
  engine::TemplatePtr t = std::make_shared<engine::Template>(
      "test/Sweep2", engine::Json::parse(R"({"name": "mask2", "rect": {"size": [400, 100]},
        "components": [{"type": "Lumo.MoveLightEffect", "moveTarget": {"ref": "light"},
                        "moveSpeed": 1.0, "delayTime": 0.5}],
        "children": [{"name": "light", "rect": {"pos": [0, 12], "size": [50, 100]}}]})"));
  engine::Node* root = engine::Instantiate(t, ui().MainCanvas()->node());
  engine::Node* beam = root->Find("light");
  auto* effect = root->GetBehaviour<Lumo::MoveLightEffect>();
  Step(1, 0.01f);
  EXPECT_NEAR(beam->localPosition().x, -300, 10);  // -400/2 - 100, moving
  EXPECT_NEAR(beam->localPosition().y, 12, 1e-3);
  Step(50, 0.01f);
  EXPECT_NEAR(beam->localPosition().x, 0, 8) << "linear: halfway after half the time";
  Step(50, 0.01f);
  EXPECT_NEAR(beam->localPosition().x, -300, 1e-3) << "back at the start, waiting";
  EXPECT_FALSE(effect->sweeping());
  // That makes 153 steps, or 1.53 s, just past the 1 s sweep plus the 0.5 s delay.
  Step(52, 0.01f);
  EXPECT_TRUE(effect->sweeping()) << "the next sweep follows the delay";
  effect->StopAnim();
  EXPECT_FALSE(beam->activeSelf());
  EXPECT_FALSE(effect->sweeping());

  // Stopped during the wait between two sweeps: no sweep follows.
  Lumo::MoveLightEffect* again =
      engine::Instantiate(t, ui().MainCanvas()->node())->GetBehaviour<Lumo::MoveLightEffect>();
  Step(103, 0.01f);  // the first sweep is over and the wait has begun
  ASSERT_FALSE(again->sweeping());
  again->StopAnim();
  // One more second goes well beyond 1.5 s, when the next sweep would have begun, so a wait left
  // running would show up here.
  Step(100, 0.01f);
  EXPECT_FALSE(again->sweeping());
}

// The bonus panel's way: a tip taken from "UIPool" by template name.
class TipTest : public tessaro::test::DataTreeTest {
 protected:
  // The template file is written while the options are being made, so it exists before a test asks
  // the pool for "Tip".
  rt::EngineOptions MakeOptions() override {
    rt::EngineOptions o = DataTreeTest::MakeOptions();
    tessaro::test::WriteResource(assets_.path(), "Tip.json", R"({"name": "Tip",
        "rect": {"size": [400, 100]}, "components": [{"type": "Lumo.UITipCol"}],
        "children": [{"name": "bg", "rect": {}},
                     {"name": "txt", "rect": {}, "components": [{"type": "Text"}]}]})");
    return o;
  }
};

TEST_F(TipTest, TipRisesAndReturnsToThePool) {
  engine::Pool& pool = engine::Pools::Get("UIPool");
  engine::Ref<engine::Node> tip = pool.Spawn("Tip", ui().MainCanvas()->node());
  ASSERT_TRUE(tip);
  auto* col = tip->GetBehaviour<Lumo::UITipCol>();
  EXPECT_EQ(tip->localPosition().y, -400);
  col->TxtId(1);
  EXPECT_EQ(tip->Find("txt")->GetBehaviour<engine::Text>()->text(), "钻石不足！");
  col->TxtString("第3天开启");
  EXPECT_EQ(tip->Find("txt")->GetBehaviour<engine::Text>()->text(), "第3天开启");
  // An id beyond the known messages throws instead of showing an empty tip.
  EXPECT_THROW(col->TxtId(11), std::out_of_range);
  Step(10, 0.05f);  // halfway: circular-out is well past half the height
  // Half a second is half of the rise from -400 to -100. Circular-out gives sqrt(1 - 0.25) = 0.866
  // there, so y is near -140, above the bound of -160.
  EXPECT_GT(tip->localPosition().y, -400 + 300 * 0.8f);
  EXPECT_LT(tip->localPosition().y, -100);
  Step(12, 0.05f);
  // The tip has finished after 1.1 s, but the reference must still hold: the node is deactivated
  // and kept, not destroyed.
  ASSERT_TRUE(tip);
  EXPECT_FALSE(tip->activeSelf());
  EXPECT_EQ(pool.despawnedCount("Tip"), 1) << "back in the pool";
  // Taken again, it starts over from the bottom.
  EXPECT_EQ(pool.Spawn("Tip", ui().MainCanvas()->node()), tip.get());
  // Spawning must reset the position, since the same node was left at the top of its rise.
  EXPECT_EQ(tip->localPosition().y, -400);
}

}  // namespace
