/*
 * Sends pointer events to buttons and images on the canvas and checks which node takes them and
 * what it does. Press, Move and Release each queue one event and run one frame, so their results
 * can be read straight afterwards, and a Tap is two frames. Changes to the tree or to a component
 * are followed by a Step before the next check. Box sizes are canvas units while pointer positions
 * are screen pixels, two units to a pixel, with y growing downwards.
 */
#include <gtest/gtest.h>

#include "engine/fields.h"
#include "engine/json.h"
#include "tests/runtime/canvas/canvas_fixture.h"

using engine::Node;
using engine::Vec2;

namespace tessaro::test {
namespace {

class HitTest : public CanvasTest {};

TEST_F(HitTest, TopmostByTreeOrderThenSortingOrder) {
  int backClicks = 0, frontClicks = 0, overlayClicks = 0;
  Node* back = Box("Back", canvasNode, {0, 0}, {400, 400});
  Node* front = Box("Front", canvasNode, {100, 0}, {400, 400});  // later sibling: on top
  AddButton(back, &backClicks);
  AddButton(front, &frontClicks);
  Step();
  // In pixels from Back's centre, Back spans -100 to 100 and Front, moved by 50, spans -50 to 150.
  // An x of 60 is in both, and the -80 used below is in Back alone.
  Vec2 overlap = Center(back) + Vec2{60, 0};  // inside both
  Tap(overlap);
  EXPECT_EQ(frontClicks, 1);
  EXPECT_EQ(backClicks, 0);
  Tap(Center(back) - Vec2{80, 0});  // only the back one there
  EXPECT_EQ(backClicks, 1);

  // A second root canvas with a higher sorting order wins over the first, whatever the order
  // the canvases were made in; lowering it below gives the press back.
  Node* overlayRoot = Node::Create("Overlay");
  auto* overlay = overlayRoot->AddBehaviour<engine::Canvas>();
  overlayRoot->AddBehaviour<engine::CanvasScaler>();
  overlay->SetSortingOrder(10);
  // 1000 units are 500 px, so the cover also lies over the overlap point and only the sorting
  // order decides between the canvases.
  Node* cover = Box("Cover", overlayRoot, {0, 0}, {1000, 1000});
  AddButton(cover, &overlayClicks);
  canvas->SetSortingOrder(5);
  Step();
  Tap(overlap);
  EXPECT_EQ(overlayClicks, 1);
  EXPECT_EQ(frontClicks, 1);
  // 0 is below the first canvas's 5, so the overlay now loses the same point.
  overlay->SetSortingOrder(0);
  Step();
  Tap(overlap);
  EXPECT_EQ(frontClicks, 2);
  EXPECT_EQ(overlayClicks, 1);

  // Equal orders: the later scene root is on top, even after the first canvas was re-enabled.
  canvas->SetSortingOrder(0);
  // Switching a canvas off and on must not move it behind or ahead of the others; otherwise this
  // would put the first canvas on top.
  canvas->SetEnabled(false);
  canvas->SetEnabled(true);
  Step();
  Tap(overlap);
  EXPECT_EQ(overlayClicks, 2);
}

TEST_F(HitTest, NestedCanvasOverridingSortingDrawsAndHitsOnTop) {
  int lowClicks = 0, highClicks = 0;
  Node* popupRoot = Ui("Popup", canvasNode, {0, 0}, {1, 1}, {}, {0, 0});
  auto* nested = popupRoot->AddBehaviour<engine::Canvas>();
  // The override takes the popup out of tree order. Without it, the box named Later wins because
  // it follows the popup among the siblings, as the last part of this test shows.
  nested->SetOverrideSorting(true);
  nested->SetSortingOrder(3);
  Node* popupButton = Box("Ok", popupRoot, {0, 0}, {300, 300});
  Node* later = Box("Later", canvasNode, {0, 0}, {300, 300});  // later in the tree
  AddButton(popupButton, &highClicks);
  AddButton(later, &lowClicks);
  Step();
  // Both boxes have the same centre and size, so this point is inside both.
  Tap(Center(later));
  EXPECT_EQ(highClicks, 1);
  EXPECT_EQ(lowClicks, 0);
  nested->SetOverrideSorting(false);
  Step();
  Tap(Center(later));
  EXPECT_EQ(lowClicks, 1);
}

TEST_F(HitTest, MaskClipsButtonsOutsideIt) {
  int clicks = 0;
  Node* view = Ui("View", canvasNode, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400});
  view->AddBehaviour<engine::RectMask2D>();
  // Only y 100 to 200 units is both in the button and in the view, which is 50 to 100 px above the
  // centre. That is why 90 px up hits and 120 px up, 240 units, does not.
  Node* button = Box("Button", view, {0, 300}, {200, 400});  // spans y 100..500, view 200 tall
  AddButton(button, &clicks);
  Step();
  Vec2 c = Center(view);
  Tap(c + Vec2{0, -90});  // inside the mask and the button (90 px up is 180 units)
  EXPECT_EQ(clicks, 1);
  Tap(c + Vec2{0, -120});  // inside the button, outside the mask
  EXPECT_EQ(clicks, 1);
  // The mask removes the button from the raycast itself, so nothing is found there, and the press
  // is not merely ignored.
  EXPECT_EQ(engine::EventSystem::RaycastTopmost(c + Vec2{0, -120}), nullptr);

  // Nested masks intersect: a mask inside that keeps only the right half.
  Node* inner = Ui("Inner", button, {0.5f, 0}, {1, 1}, {0, 0}, {0, 0});
  inner->AddBehaviour<engine::Mask>()->SetShowMaskGraphic(false);
  inner->AddBehaviour<engine::UiImage>();
  // Far larger than both masks, so only they limit where it can be hit.
  Node* label = Box("Label", inner, {0, 0}, {2000, 2000});
  label->GetBehaviour<engine::UiImage>()->SetRaycastTarget(true);
  Step();
  Vec2 leftInside = c + Vec2{-25, -90};
  Vec2 rightInside = c + Vec2{25, -90};
  EXPECT_EQ(engine::EventSystem::RaycastTopmost(rightInside), label);
  // 25 px to the left lies outside the inner mask, so the label is cut away and the button behind
  // it takes the hit.
  EXPECT_EQ(engine::EventSystem::RaycastTopmost(leftInside), button);
  // This point is inside the inner mask but above the view. The outer mask still counts, so an
  // inner one can only narrow the area.
  EXPECT_EQ(engine::EventSystem::RaycastTopmost(c + Vec2{25, -120}), nullptr);
}

TEST_F(HitTest, AlphaGroupBlocksRaycastsAndInteraction) {
  int clicks = 0;
  Node* panel = Ui("Panel", canvasNode, {0, 0}, {1, 1}, {}, {0, 0});
  auto* group = panel->AddBehaviour<engine::CanvasGroup>();
  Node* button = Box("Button", panel, {0, 0}, {300, 300});
  auto* b = AddButton(button, &clicks);
  Step();
  const Vec2 p = Center(button);

  // With blocking off, everything below the group is passed over, and there is nothing else under
  // this point to find.
  group->SetBlocksRaycasts(false);
  Step();
  EXPECT_FALSE(engine::EventSystem::RaycastTopmost(p));
  Tap(p);
  EXPECT_EQ(clicks, 0);

  group->SetBlocksRaycasts(true);
  // Unlike the case above, the button is still hit and keeps the press from what is behind it; it
  // just does not click, and shows its disabled colour.
  group->SetInteractable(false);
  Step();
  EXPECT_EQ(engine::EventSystem::RaycastTopmost(p), button) << "still takes the press";
  EXPECT_FALSE(b->IsInteractable());
  Tap(p);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(button->GetBehaviour<engine::UiImage>()->tint(), b->disabledColor());

  group->SetInteractable(true);
  Step();
  Tap(p);
  EXPECT_EQ(clicks, 1);

  // raycastTarget off lets presses through to what is below.
  Node* below = Box("Below", canvasNode, {0, 0}, {300, 300});
  // A new node is the last sibling and would lie on top of the panel. Moved to the front of the
  // list it is drawn first, so it can be hit only if the button lets the press through.
  below->SetAsFirstSibling();
  button->GetBehaviour<engine::UiImage>()->SetRaycastTarget(false);
  Step();
  EXPECT_EQ(engine::EventSystem::RaycastTopmost(p), below);
}

// Every way a group stops being or starts being interactable reaches the buttons below it:
// read from data, set, destroyed; one group going away leaves another one's "no" in place.
TEST_F(HitTest, ButtonsFollowEveryGroupThatSaysNo) {
  int clicks = 0;
  Node* outer = Ui("Outer", canvasNode, {0, 0}, {1, 1}, {}, {0, 0});
  Node* inner = Ui("Inner", outer, {0, 0}, {1, 1}, {}, {0, 0});
  Node* button = Box("Button", inner, {0, 0}, {300, 300});
  auto* b = AddButton(button, &clicks);
  auto* image = button->GetBehaviour<engine::UiImage>();
  Step();

  auto* loaded = inner->AddBehaviour<engine::CanvasGroup>();
  engine::Json data{{"interactable", false}};
  engine::Fields read(data, true, nullptr, "Inner");
  // Fills the group from data without a call to SetInteractable here, so the button has to learn
  // of the change by this route as well.
  loaded->Reflect(read);
  Step();
  EXPECT_FALSE(b->IsInteractable()) << "a group read from data";
  EXPECT_EQ(image->tint(), b->disabledColor());

  auto* set = outer->AddBehaviour<engine::CanvasGroup>();
  set->SetInteractable(false);
  // Removes the inner group while the outer one refuses. The button must ask all the groups above
  // it again, not simply switch itself back on.
  engine::Destroy(loaded);
  Step();
  EXPECT_FALSE(b->IsInteractable()) << "the outer group still says no";
  Tap(Center(button));
  EXPECT_EQ(clicks, 0);

  // The last group that refuses is gone, so the button works again and gets its normal colour
  // back.
  engine::Destroy(set);
  Step();
  EXPECT_TRUE(b->IsInteractable());
  Tap(Center(button));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(image->tint(), b->normalColor());
}

TEST_F(HitTest, PressInsideReleaseOutsideDoesNotClick) {
  int clicks = 0;
  Node* button = Box("Button", canvasNode, {0, 0}, {200, 200});
  auto* b = AddButton(button, &clicks);
  Step();
  const Vec2 p = Center(button);
  Press(p);
  EXPECT_TRUE(b->isPressed());
  EXPECT_EQ(button->GetBehaviour<engine::UiImage>()->tint(), b->pressedColor());
  // The button is 200 units wide, 50 px to each side, so 200 px is well outside it.
  Move(p + Vec2{200, 0});
  EXPECT_EQ(button->GetBehaviour<engine::UiImage>()->tint(), b->normalColor())
      << "shown unpressed while the pointer is off it";
  Release(p + Vec2{200, 0});
  EXPECT_EQ(clicks, 0);
  // A release ends the press wherever it happens, but it clicks only over the button that was
  // pressed.
  EXPECT_FALSE(b->isPressed());

  // Leaving and coming back before the release still clicks.
  Press(p);
  // Leaving does not cancel the press; what counts is where the pointer is at the release.
  Move(p + Vec2{200, 0});
  Move(p);
  Release(p);
  EXPECT_EQ(clicks, 1);

  // Pressing outside and releasing on it does not click either.
  Press(p + Vec2{200, 0});
  Release(p);
  EXPECT_EQ(clicks, 1);
}

TEST_F(HitTest, PressOnUiIsReportedToGameCode) {
  Node* button = Box("Button", canvasNode, {0, 0}, {200, 200});
  int clicks = 0;
  AddButton(button, &clicks);
  Step();
  struct Seen {
    bool consumed = false, onUi = false, over = false;
  };
  Seen seen;
  // A behaviour's Update runs after the event pass of the same frame.
  struct Probe : engine::Behaviour {
    // Update uses this without a check, so it has to be set before the next frame runs.
    Seen* out;
    void Update() override {
      out->consumed = engine::EventSystem::PressConsumedThisFrame();
      out->onUi = engine::EventSystem::IsPressOnUI();
      out->over = engine::EventSystem::IsPointerOverUI();
    }
  };
  Node::Create("Board")->AddBehaviour<Probe>()->out = &seen;

  Press(Center(button));
  // Press returns after its frame, so `seen` holds what Update read in that same frame.
  EXPECT_TRUE(seen.consumed);
  EXPECT_TRUE(seen.onUi);
  EXPECT_TRUE(seen.over);
  Release(Center(button));
  // "Consumed" is true only in the frame of the press, while "on UI" lasts through the release and
  // ends one frame later.
  EXPECT_FALSE(seen.consumed);
  EXPECT_TRUE(seen.onUi) << "the release frame still belongs to the UI press";
  Step();
  EXPECT_FALSE(seen.onUi);

  Press({10, 10});  // empty screen corner
  EXPECT_FALSE(seen.consumed);
  EXPECT_FALSE(seen.onUi);
  EXPECT_FALSE(seen.over);
  Release({10, 10});
}

TEST_F(HitTest, ScaleTransitionShrinksWhilePressedAndRestores) {
  int clicks = 0;
  Node* button = Box("Button", canvasNode, {0, 0}, {200, 200});
  auto* b = AddButton(button, &clicks);
  b->SetTransition(engine::Button::Transition::Scale);
  b->SetPressedScale(0.8f);
  Step();
  Press(Center(button));
  // The box shrinks around its central pivot, so its centre, where the release goes, does not
  // move.
  EXPECT_NEAR(button->localScale().x, 0.8f, 1e-5f);
  Release(Center(button));
  EXPECT_NEAR(button->localScale().x, 1, 1e-5f);
  EXPECT_EQ(clicks, 1);
}

TEST_F(HitTest, HandlerErrorsAreLoggedAndLaterHandlersRun) {
  LogCapture log;
  Node* button = Box("Button", canvasNode, {0, 0}, {200, 200});
  auto* b = button->AddBehaviour<engine::Button>();
  int after = 0;
  // The throwing handler is added first, and directly instead of through AddButton, so that the
  // one after it runs only if the error is caught for each handler separately.
  b->onClick.Add([] { throw std::runtime_error("boom"); });
  b->onClick.Add([&] { ++after; });
  Step();
  Tap(Center(button));
  EXPECT_EQ(after, 1);
  EXPECT_TRUE(log.Contains("boom"));
}

TEST_F(HitTest, EventTriggerAddedAtRunTime) {
  Node* icon = Box("Icon", canvasNode, {0, 0}, {200, 200});
  auto* trigger = icon->AddBehaviour<engine::EventTrigger>();
  std::vector<std::string> seen;
  using T = engine::EventTrigger::Type;
  // Each type gets a handler that appends its own name to one list, so the list shows the order
  // between types as well as the counts.
  for (auto [type, name] : {std::pair{T::PointerDown, "down"},
                            {T::PointerUp, "up"},
                            {T::PointerClick, "click"},
                            {T::PointerEnter, "enter"},
                            {T::PointerExit, "exit"}})
    trigger->Add(type, [&seen, name = std::string(name)](const engine::PointerEvent&) {
      seen.push_back(name);
    });
  Step();
  // No Move comes before the tap, so the press itself has to report the entry first. The later
  // Move to the corner brings the exit.
  Tap(Center(icon));
  Move({5, 5});
  EXPECT_EQ(seen, (std::vector<std::string>{"enter", "down", "up", "click", "exit"}));
}

}  // namespace
}  // namespace tessaro::test
