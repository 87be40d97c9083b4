// Buttons, toggles and pointer triggers.
#include "engine/canvas.h"
#include "engine/fields.h"
#include "engine/node.h"
#include "engine/registry.h"
#include "engine/ui_graphics.h"
#include "engine/ui_widgets.h"

namespace engine {

ENGINE_REGISTER_BEHAVIOUR(Button, "Button");
ENGINE_REGISTER_BEHAVIOUR(Toggle, "Toggle");
ENGINE_REGISTER_BEHAVIOUR(EventTrigger, "EventTrigger");

// Looks from the node up to its root canvas for an enabled group that is not interactable; one is
// enough to refuse. A canvas node's own groups are checked before the walk stops there.
bool GroupsAllowInteraction(const Node* node) {
  // Every button asks each frame; the walk is only worth it when some group says no.
  if (CanvasGroup::notInteractableCount() == 0) return true;
  for (const Node* n = node; n; n = n->parent()) {
    for (auto& b : n->behaviours())
      if (auto* g = dynamic_cast<CanvasGroup*>(b.get()); g && g->enabled() && !g->interactable())
        return false;
    if (auto* c = n->GetBehaviour<Canvas>(); c && c->enabled() && c->isRootCanvas()) break;
  }
  return true;
}

// --- Button ---

void Button::SetInteractable(bool on) {
  interactable_ = on;
  ApplyState();
}
bool Button::IsInteractable() const { return interactable_ && GroupsAllowInteraction(node()); }
void Button::SetTransition(Transition t) {
  transition_ = t;
  ApplyState();
}
Graphic* Button::targetGraphic() const { return target_.get(); }
void Button::SetTargetGraphic(Graphic* g) {
  target_ = g;
  ApplyState();
}
void Button::SetColors(Color normal, Color pressed, Color disabled) {
  normalColor_ = normal;
  pressedColor_ = pressed;
  disabledColor_ = disabled;
  ApplyState();
}
void Button::SetPressedScale(float s) {
  pressedScale_ = s;
  ApplyState();
}

// Turns the current flags into tint and scale. The setters and pointer handlers change a flag and
// then call this, so it has to give the right result however often it runs.
void Button::ApplyState() {
  if (!node()) return;
  bool active = IsInteractable();
  // Remembered for Update, which compares against it to notice changes made by groups.
  shownInteractable_ = active;
  // Dragging off a held button shows it released, and dragging back shows it pressed again, since
  // pressed_ stays set until the pointer goes up.
  bool showPressed = pressed_ && hovered_ && active;
  // Disabled wins over pressed. Transitions other than ColorTint reset the tint to white, so no
  // colour is left behind after a switch.
  if (Graphic* g = target_.get())
    g->SetTint(transition_ != Transition::ColorTint ? Color::White()
               : !active                            ? disabledColor_
               : showPressed                        ? pressedColor_
                                                    : normalColor_);
  // The scale changes only on entering or leaving the pressed look. Without scaled_, a second call
  // while pressed would take the shrunken size as the rest size: 1 becomes 0.9, then 0.81.
  bool wantScaled = transition_ == Transition::Scale && showPressed;
  if (wantScaled && !scaled_) {
    restScale_ = node()->localScale();
    node()->SetLocalScale(restScale_ * pressedScale_);
    scaled_ = true;
  } else if (!wantScaled && scaled_) {
    node()->SetLocalScale(restScale_);
    scaled_ = false;
  }
}

void Button::OnPointerDown(const PointerEvent&) {
  pressed_ = true;
  // A press counts as hovering too, so the pressed look does not depend on an earlier enter event.
  hovered_ = true;
  ApplyState();
}
void Button::OnPointerUp(const PointerEvent&) {
  pressed_ = false;
  ApplyState();
}
void Button::OnPointerClick(const PointerEvent&) {
  // Asked again at the click, because a group may have changed since the press.
  if (IsInteractable()) onClick.Invoke();
}
void Button::OnPointerEnter(const PointerEvent&) {
  hovered_ = true;
  ApplyState();
}
void Button::OnPointerExit(const PointerEvent&) {
  hovered_ = false;
  ApplyState();
}

void Button::Reflect(Fields& f) {
  f("interactable", interactable_);
  f("transition", transition_);
  f("targetGraphic", target_);
  f("normalColor", normalColor_);
  f("pressedColor", pressedColor_);
  f("disabledColor", disabledColor_);
  f("pressedScale", pressedScale_);
}
void Button::Awake() {
  // A target that is already set is kept; otherwise a Graphic on the same node is used.
  if (!target_) target_ = node()->GetBehaviour<Graphic>();
}
void Button::OnEnable() { ApplyState(); }
void Button::OnDisable() {
  // Clearing both flags first makes ApplyState restore the rest scale, and the button does not
  // come back pressed when enabled again.
  pressed_ = hovered_ = false;
  ApplyState();
}
void Button::Update() {
  // A group further up does not tell the button when it changes, so the state is polled and
  // applied only when it differs.
  if (IsInteractable() != shownInteractable_) ApplyState();
}

// --- Toggle ---

Graphic* Toggle::graphic() const { return graphic_.get(); }
void Toggle::SetGraphic(Graphic* g) {
  graphic_ = g;
  ShowGraphic();
}
// Setting the current value does nothing, not even with notify. The graphic is updated before the
// callbacks run, so they see the new state.
void Toggle::SetIsOn(bool on, bool notify) {
  if (on == isOn_) return;
  isOn_ = on;
  ShowGraphic();
  if (notify) onValueChanged.Invoke(isOn_);
}
void Toggle::ShowGraphic() {
  if (Graphic* g = graphic_.get()) g->SetEnabled(isOn_);
}
void Toggle::OnPointerClick(const PointerEvent&) {
  if (interactable_ && GroupsAllowInteraction(node())) SetIsOn(!isOn_);
}
void Toggle::Reflect(Fields& f) {
  f("isOn", isOn_);
  f("interactable", interactable_);
  f("graphic", graphic_);
}
// Reflect can write isOn_ without going through SetIsOn, so the graphic is brought into line here.
void Toggle::OnEnable() { ShowGraphic(); }

// --- EventTrigger ---

int EventTrigger::Add(Type type, std::function<void(const PointerEvent&)> fn) {
  return events_[static_cast<int>(type)].Add(std::move(fn));
}
void EventTrigger::Remove(Type type, int id) { events_[static_cast<int>(type)].Remove(id); }
void EventTrigger::Clear() {
  for (auto& e : events_) e.RemoveAll();
}
int EventTrigger::pointerKinds() const {
  // Only the kinds with callbacks, so a trigger for clicks does not take a parent's drags.
  static constexpr int kKinds[5] = {Down, Up, Click, Enter, Exit};
  // Type values index events_, so kKinds has to keep the same order. A trigger with only Click
  // callbacks returns just Click.
  int kinds = 0;
  for (int i = 0; i < 5; ++i)
    if (events_[i].count() > 0) kinds |= kKinds[i];
  return kinds;
}
void EventTrigger::Fire(Type type, const PointerEvent& e) {
  events_[static_cast<int>(type)].Invoke(e);
}

}  // namespace engine
