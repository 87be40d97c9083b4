// Sliders: a value between min and max shown by a fill and a handle.
#include <algorithm>
#include <cmath>

#include "engine/canvas.h"
#include "engine/fields.h"
#include "engine/node.h"
#include "engine/rect_transform.h"
#include "engine/registry.h"
#include "engine/ui_widgets.h"

namespace engine {

ENGINE_REGISTER_BEHAVIOUR(Slider, "Slider");

// Sorts the two limits first, because std::clamp is undefined when its low bound exceeds its high
// one and a slider may run from a larger min_ to a smaller max_.
float Slider::Constrain(float v) const {
  float lo = std::min(min_, max_), hi = std::max(min_, max_);
  v = std::clamp(v, lo, hi);
  return wholeNumbers_ ? std::round(v) : v;
}
void Slider::SetRange(float min, float max) {
  min_ = min;
  max_ = max;
  SetValue(value_, false);
  // SetValue returns early when the value still fits the new range, yet its fraction has changed:
  // 5 is halfway in 0..10 but a quarter of 0..20.
  UpdateVisuals();
}
void Slider::SetValue(float v, bool notify) {
  v = Constrain(v);
  // Compares after constraining, so dragging on past an end gives the same value again and raises
  // no further event.
  if (v == value_) return;
  value_ = v;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(value_);
}
float Slider::normalizedValue() const {
  // Equal limits would divide by zero. Reversed limits work: from 10 to 0, a value of 2.5 gives
  // -7.5 / -10 = 0.75.
  return max_ == min_ ? 0 : Clamp01((value_ - min_) / (max_ - min_));
}
void Slider::SetNormalizedValue(float n) { SetValue(Lerp(min_, max_, Clamp01(n))); }
void Slider::SetWholeNumbers(bool on) {
  wholeNumbers_ = on;
  SetValue(value_);
}
void Slider::SetFillRect(Node* n) {
  fill_ = n;
  UpdateVisuals();
}
void Slider::SetHandleRect(Node* n) {
  handle_ = n;
  UpdateVisuals();
}

void Slider::UpdateVisuals() {
  float t = normalizedValue();
  if (Node* f = fill_.get()) {
    RectTransform& r = f->EnsureRect();
    // Only the x anchors move; the y anchors keep whatever the layout gave them.
    r.SetAnchors({0, r.anchorMin.y}, {t, r.anchorMax.y});
  }
  if (Node* h = handle_.get()) {
    RectTransform& r = h->EnsureRect();
    r.SetAnchors({t, r.anchorMin.y}, {t, r.anchorMax.y});
  }
}

void Slider::SetFromPointer(Vec2 screen) {
  if (!interactable_ || !GroupsAllowInteraction(node())) return;
  // The area the fill and handle move in: their parent, else the slider itself.
  Node* area = node();
  if (Node* f = fill_.get(); f && f->parent())
    area = f->parent();
  else if (Node* h = handle_.get(); h && h->parent())
    area = h->parent();
  auto local = ui::ScreenToLocal(*area, screen);
  if (!local || !area->rect() || area->rect()->rect.width <= 0) return;
  const Rect& r = area->rect()->rect;
  // r.x is the area's left edge in local space: with r.x = -50 and width 200, a local x of 0 gives
  // 0.25.
  SetNormalizedValue((local->x - r.x) / r.width);
}
void Slider::OnPointerDown(const PointerEvent& e) { SetFromPointer(e.position); }
void Slider::OnDrag(const PointerEvent& e) { SetFromPointer(e.position); }

void Slider::Reflect(Fields& f) {
  f("minValue", min_);
  f("maxValue", max_);
  f("value", value_);
  f("wholeNumbers", wholeNumbers_);
  f("fillRect", fill_);
  f("handleRect", handle_);
  f("interactable", interactable_);
  // Loaded values bypass the setters, so the value is constrained here, without raising an event.
  if (f.reading()) value_ = Constrain(value_);
}
void Slider::OnEnable() { UpdateVisuals(); }

}  // namespace engine
