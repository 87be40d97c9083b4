/*
 * Builds small widget trees under a canvas and checks slider, toggle and button behaviour through
 * simulated pointer input. Each test creates its nodes, runs a frame with Step, then presses or
 * taps at screen positions and compares widget state with what the listeners recorded. The last
 * two tests share one JSON panel: one reads it, saves it and reads it back, the other finds and
 * taps its nodes through the text commands of the driver.
 */
#include <gtest/gtest.h>

#include "engine/driver.h"
#include "engine/scene.h"
#include "runtime/front/driver.h"
#include "tests/runtime/canvas/canvas_fixture.h"

using engine::Node;
using engine::Vec2;

namespace tessaro::test {
namespace {

class WidgetsTest : public CanvasTest {};

TEST_F(WidgetsTest, SliderFollowsThePointerAndDrivesFillAndHandle) {
  Node* slider = Box("Slider", canvasNode, {0, 0}, {800, 60});
  // The fill area stretches over the whole slider. Fill and handle are anchored to its left edge,
  // and the fill starts with no width, so any width measured later comes from the slider's value.
  Node* fillArea = Ui("FillArea", slider, {0, 0}, {1, 1}, {}, {0, 0});
  Node* fill = Ui("Fill", fillArea, {0, 0}, {0, 1}, {}, {0, 0});
  fill->AddBehaviour<engine::UiImage>();
  Node* handle = Ui("Handle", fillArea, {0, 0}, {0, 1}, {}, {40, 0});
  auto* s = slider->AddBehaviour<engine::Slider>();
  s->SetRange(0, 10);
  s->SetFillRect(fill);
  s->SetHandleRect(handle);
  std::vector<float> seen;
  s->onValueChanged.Add([&](float v) { seen.push_back(v); });
  Step();
  // Pointer positions and expected widths both come from this screen rectangle, so the checks hold
  // at any canvas scale. With a range of 0 to 10, a press a quarter of the way along gives 2.5.
  const engine::Rect area = *engine::ui::ScreenRect(*fillArea);
  Press({area.x + area.width * 0.25f, area.center().y});
  EXPECT_NEAR(s->value(), 2.5f, 0.02f);
  Move({area.x + area.width * 0.75f, area.center().y});
  EXPECT_NEAR(s->value(), 7.5f, 0.02f);
  Move({area.xMax() + 100, area.center().y});
  EXPECT_EQ(s->value(), 10) << "clamped";
  Release({area.xMax() + 100, area.center().y});
  // One call each for 2.5, 7.5 and 10. The release happens where the last move ended, so it adds
  // no fourth.
  EXPECT_EQ(seen.size(), 3u);
  Step();
  EXPECT_NEAR(engine::ui::ScreenRect(*fill)->width, area.width, 0.01f);
  EXPECT_NEAR(engine::ui::ScreenCenter(*handle)->x, area.xMax(), 0.01f);

  s->SetWholeNumbers(true);
  s->SetValue(3.4f);
  EXPECT_EQ(s->value(), 3);
  Step();
  // 3.4 was rounded to 3, and 3 out of 10 fills 0.3 of the width.
  EXPECT_NEAR(engine::ui::ScreenRect(*fill)->width, area.width * 0.3f, 0.01f);
  s->SetInteractable(false);
  // On an interactable slider this press by the left edge would pull the value down to 0, so a
  // value still at 3 shows that the press was ignored.
  Press({area.x + 1, area.center().y});
  EXPECT_EQ(s->value(), 3);
  Release({area.x + 1, area.center().y});
}

TEST_F(WidgetsTest, ToggleFlipsAndShowsItsGraphic) {
  Node* toggle = Box("Toggle", canvasNode, {0, 0}, {120, 120});
  Node* check = Box("Check", toggle, {0, 0}, {80, 80});
  // The check lies over the toggle's centre, exactly where the taps land, so it must not take them
  // itself.
  check->GetBehaviour<engine::UiImage>()->SetRaycastTarget(false);
  auto* t = toggle->AddBehaviour<engine::Toggle>();
  t->SetGraphic(check->GetBehaviour<engine::UiImage>());
  std::vector<bool> seen;
  t->onValueChanged.Add([&](bool on) { seen.push_back(on); });
  Step();
  Tap(Center(toggle));
  // The toggle was never set, so this first tap also shows that it starts out on.
  EXPECT_FALSE(t->isOn());
  EXPECT_FALSE(check->GetBehaviour<engine::UiImage>()->enabled());
  Tap(Center(toggle));
  EXPECT_TRUE(t->isOn());
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
  // The toggle is on here, so this is a real change; the false second argument is what keeps the
  // listener from being called.
  t->SetIsOn(false, false);
  EXPECT_EQ(seen.size(), 2u) << "silent change";
}

// A panel template: components by type name, fields, and references between its nodes.
constexpr const char* kPanel = R"({
  "name": "Panel", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
  "components": [{"type": "CanvasGroup", "alpha": 0.5}],
  "children": [
    {"name": "btnOk", "rect": {"pos": [0, -200], "size": [400, 140]},
     "components": [
       {"type": "Image", "color": "#33AA55", "imageType": 0},
       {"type": "Button", "transition": 1, "targetGraphic": {"ref": "btnOk/bg", "type": "Image"},
        "pressedColor": [0.5, 0.5, 0.5, 1]}],
     "children": [
       {"name": "bg", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
        "components": [{"type": "Image", "raycastTarget": false}]},
       {"name": "label", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
        "components": [{"type": "Text", "text": "确定", "fontSize": 50, "alignment": 4,
                        "raycastTarget": false},
                       {"type": "Outline", "effectDistance": [2, -2]}]}]}
  ]})";

TEST_F(WidgetsTest, TemplatesReadAndWriteComponentsAndReferences) {
  Node* panel = engine::InstantiateJson(engine::Json::parse(kPanel), canvasNode, "test panel");
  ASSERT_NE(panel, nullptr);
  Node* ok = panel->Find("btnOk");
  ASSERT_NE(ok, nullptr);
  auto* button = ok->GetBehaviour<engine::Button>();
  ASSERT_NE(button, nullptr);
  // The reference path starts below the panel root and names a node listed after the button that
  // uses it, so it has to resolve to a node further down the template.
  EXPECT_EQ(button->targetGraphic(), ok->Find("bg")->GetBehaviour<engine::Graphic>());
  EXPECT_EQ(button->pressedColor(), engine::Color(0.5f, 0.5f, 0.5f, 1));
  EXPECT_EQ(ok->GetBehaviour<engine::UiImage>()->color(),
            engine::Color::FromBytes(0x33, 0xAA, 0x55));
  auto* label = ok->Find("label")->GetBehaviour<engine::Text>();
  EXPECT_EQ(label->text(), "确定");
  EXPECT_EQ(label->alignment(), engine::Text::Alignment::MiddleCenter);
  EXPECT_EQ(panel->GetBehaviour<engine::CanvasGroup>()->alpha(), 0.5f);

  int clicks = 0;
  button->onClick.Add([&] { ++clicks; });
  Step();
  // Background and label both cover the button's centre, but neither is a raycast target, so the
  // tap reaches the button.
  Tap(Center(ok));
  EXPECT_EQ(clicks, 1);

  engine::Json saved = engine::SaveTemplate(panel);
  Node* copy = engine::InstantiateJson(saved, canvasNode, "saved panel");
  ASSERT_NE(copy, nullptr);
  Node* okCopy = copy->Find("btnOk");
  // The copy's button must point at the copy's own background, not at the one in the first panel,
  // which is still alive beside it.
  EXPECT_EQ(okCopy->GetBehaviour<engine::Button>()->targetGraphic(),
            okCopy->Find("bg")->GetBehaviour<engine::Graphic>());
  EXPECT_EQ(okCopy->Find("label")->GetBehaviour<engine::Text>()->text(), "确定");
  EXPECT_EQ(okCopy->Find("label")->GetBehaviour<engine::UiOutline>()->effectDistance(),
            Vec2(2, -2));
}

TEST_F(WidgetsTest, DriverLocatesTapsAndReadsUiNodes) {
  Node* panel = engine::InstantiateJson(engine::Json::parse(kPanel), canvasNode, "test panel");
  int clicks = 0;
  panel->Find("btnOk")->GetBehaviour<engine::Button>()->onClick.Add([&] { ++clicks; });
  Step();
  rt::Driver driver(engine());
  engine::Json found =
      engine::Json::parse(driver.Execute(R"({"cmd":"find","path":"Canvas/Panel/btnOk/label"})"));
  ASSERT_TRUE(found["ok"].get<bool>()) << found.dump();
  EXPECT_EQ(found["text"], "确定");
  // The button is 400x140 units, 200 units below the centre: at (270, 685) on 540x1170.
  EXPECT_NEAR(found["screen"][0].get<float>(), 270, 0.5f);
  // The screen centre is y = 585 and the canvas shows 0.5 pixels per unit, so 200 units down adds
  // 100 pixels. The label stretches over the button and shares its centre.
  EXPECT_NEAR(found["screen"][1].get<float>(), 685, 0.5f);
  engine::Json tapped =
      engine::Json::parse(driver.Execute(R"({"cmd":"tap_node","path":"Canvas/Panel/btnOk"})"));
  ASSERT_TRUE(tapped["ok"].get<bool>()) << tapped.dump();
  // The frames that follow the tap are also run by command, and the click is checked only after
  // them.
  driver.Execute(R"({"cmd":"step","frames":3})");
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace tessaro::test
