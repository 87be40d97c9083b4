// Scroll views: drag, inertia, elastic or clamped edges, normalized position.
#include <algorithm>
#include <cmath>

#include "engine/canvas.h"
#include "engine/fields.h"
#include "engine/node.h"
#include "engine/rect_transform.h"
#include "engine/registry.h"
#include "engine/time.h"
#include "engine/ui_widgets.h"

namespace engine {

// Scrolls a content node behind a view by moving its transform, from dragging, from leftover
// velocity or from code. Drag events place the content relative to where the press began; Update
// measures its speed meanwhile and, once released, glides it on or springs it back. Edge checks go
// through OverEdge, which compares both bounds in the space of the content's parent. At the end of
// Update, listeners hear of a changed normalized position, whatever moved the content.
ENGINE_REGISTER_BEHAVIOUR(ScrollRect, "ScrollRect");

namespace {

// Critically damped spring towards `target` (the usual SmoothDamp).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * dt;
  float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * exp;
  float out = target + (change + temp) * exp;
  // If the step passed the target, it stops there with zero velocity instead of swinging back.
  if ((target - current > 0) == (out > target)) {
    out = target;
    velocity = (out - target) / dt;
  }
  return out;
}

// Drag beyond an edge gives less and less the further it goes.
float RubberDelta(float over, float viewSize) {
  if (viewSize <= 0) return 0;
  // Grows with the drag but stays below the view size: 100 units over in a view of 200 give 200 *
  // (1 - 1/1.275), about 43.
  return (1 - 1 / (std::fabs(over) * 0.55f / viewSize + 1)) * viewSize * (over < 0 ? -1.0f : 1.0f);
}

float Axis(Vec2 v, int a) { return a == 0 ? v.x : v.y; }
void SetAxis(Vec2& v, int a, float x) { (a == 0 ? v.x : v.y) = x; }

}  // namespace

Node* ScrollRect::viewport() const {
  Node* v = viewport_.get();
  return v ? v : node();
}
void ScrollRect::SetDirections(bool h, bool v) {
  horizontal_ = h;
  vertical_ = v;
}

// Bounds of content and view in the content's parent space (where its position lives).
bool ScrollRect::ContentBounds(Bounds& content, Bounds& view) const {
  Node* c = content_.get();
  Node* v = viewport();
  if (!c || !c->rect() || !c->parent() || !v || !v->rect()) return false;
  const Rect& cr = c->rect()->rect;
  Vec3 lp = c->localPosition();
  content.min = {lp.x + cr.x, lp.y + cr.y};
  content.max = {lp.x + cr.xMax(), lp.y + cr.yMax()};
  // Takes the view through world space into the space the content's position lives in.
  Mat4 toParent = c->parent()->worldToLocal() * v->localToWorld();
  const Rect& vr = v->rect()->rect;
  Vec3 a = toParent.MultiplyPoint3x4({vr.x, vr.y, 0});
  Vec3 b = toParent.MultiplyPoint3x4({vr.xMax(), vr.yMax(), 0});
  // A flipped or turned transform can swap the corners, so the minimum and maximum are sorted
  // again.
  view.min = {std::min(a.x, b.x), std::min(a.y, b.y)};
  view.max = {std::max(a.x, b.x), std::max(a.y, b.y)};
  // Content smaller than the view is treated as filling it around its pivot.
  Vec2 pivot = c->rect()->pivot;
  for (int axis = 0; axis < 2; ++axis) {
    float excess = (Axis(view.max, axis) - Axis(view.min, axis)) -
                   (Axis(content.max, axis) - Axis(content.min, axis));
    if (excess > 0) {
      // A content 100 tall in a view of 300 has an excess of 200; with pivot 1 it all goes below,
      // so the content rests at the top. Afterwards the content is at least as large as the view,
      // and a gap can open at one edge at a time.
      SetAxis(content.min, axis, Axis(content.min, axis) - excess * Axis(pivot, axis));
      SetAxis(content.max, axis, Axis(content.max, axis) + excess * (1 - Axis(pivot, axis)));
    }
  }
  return true;
}

// Returns the correction that, added to `delta`, brings the content back to its edge. A low edge
// at 20 with the view starting at 0 gives -20; zero means no gap, a locked axis or unrestricted
// movement.
Vec2 ScrollRect::OverEdge(Vec2 delta) const {
  Bounds c, v;
  Vec2 out{};
  if (movementType_ == MovementType::Unrestricted || !ContentBounds(c, v)) return out;
  for (int a = 0; a < 2; ++a) {
    if (a == 0 ? !horizontal_ : !vertical_) continue;
    float lo = Axis(c.min, a) + Axis(delta, a), hi = Axis(c.max, a) + Axis(delta, a);
    if (lo > Axis(v.min, a))
      SetAxis(out, a, Axis(v.min, a) - lo);
    else if (hi < Axis(v.max, a))
      SetAxis(out, a, Axis(v.max, a) - hi);
  }
  return out;
}

// Moves the content by its transform; the layout takes the move into its anchored position.
void ScrollRect::MoveContent(Vec2 d) {
  Node* c = content_.get();
  if (!c || (d.x == 0 && d.y == 0)) return;
  Vec3 lp = c->localPosition();
  c->SetLocalPosition({lp.x + d.x, lp.y + d.y, lp.z});
}

Vec2 ScrollRect::contentPosition() const {
  Node* c = content_.get();
  if (!c || !c->rect()) return {};
  const RectTransform& r = *c->rect();
  Vec3 lp = c->localPosition();
  // Adds a transform move that the layout hasn't taken in yet, so the value is right between
  // layout passes too.
  return r.anchoredPosition + (r.placed ? Vec2{lp.x, lp.y} - r.placedPosition : Vec2{});
}
void ScrollRect::SetContentPosition(Vec2 p) {
  Node* c = content_.get();
  if (!c || !c->rect()) return;
  // Before the first layout there is no placed position to measure a move from, so the anchored
  // position is set directly.
  if (!c->rect()->placed) {
    c->rect()->SetAnchoredPosition(p);
    return;
  }
  MoveContent(p - contentPosition());
}

Vec2 ScrollRect::normalizedPosition() const {
  Bounds c, v;
  if (!ContentBounds(c, v)) return {};
  Vec2 out;
  for (int a = 0; a < 2; ++a) {
    // The distance the content can travel. With content 500, view 200 and the view 150 above the
    // content's low edge, the result is 150/300 = 0.5; 0 is the left or bottom end.
    float room = (Axis(c.max, a) - Axis(c.min, a)) - (Axis(v.max, a) - Axis(v.min, a));
    SetAxis(out, a,
            room <= 0 ? (Axis(v.min, a) > Axis(c.min, a) ? 1.0f : 0.0f)
                      : (Axis(v.min, a) - Axis(c.min, a)) / room);
  }
  return out;
}
void ScrollRect::SetNormalizedPosition(Vec2 n) {
  Bounds c, v;
  if (!ContentBounds(c, v)) return;
  Vec2 cur = normalizedPosition(), d;
  for (int a = 0; a < 2; ++a) {
    float room = (Axis(c.max, a) - Axis(c.min, a)) - (Axis(v.max, a) - Axis(v.min, a));
    // The content moves against the value: from 0.5 to 1 with 300 of room shifts it by -150.
    if (room > 0) SetAxis(d, a, -(Axis(n, a) - Axis(cur, a)) * room);
  }
  MoveContent(d);
}
void ScrollRect::SetVerticalNormalizedPosition(float y) {
  SetNormalizedPosition({normalizedPosition().x, y});
}
void ScrollRect::SetHorizontalNormalizedPosition(float x) {
  SetNormalizedPosition({x, normalizedPosition().y});
}

void ScrollRect::OnPointerDown(const PointerEvent&) { velocity_ = {}; }

void ScrollRect::OnBeginDrag(const PointerEvent& e) {
  Node* c = content_.get();
  if (!c || !c->parent()) return;
  // From the press, so the content keeps under the finger (the threshold is not lost).
  auto p = ui::ScreenToLocal(*c->parent(), e.pressPosition);
  if (!p) return;
  dragging_ = true;
  velocity_ = {};
  // Kept in the parent's space, which stays put while the content moves under the pointer.
  pointerStartCanvas_ = *p;
  Vec3 lp = c->localPosition();
  contentStart_ = {lp.x, lp.y};
}

void ScrollRect::OnDrag(const PointerEvent& e) {
  Node* c = content_.get();
  if (!dragging_ || !c || !c->parent()) return;
  auto p = ui::ScreenToLocal(*c->parent(), e.position);
  if (!p) return;
  // Computed from the start of the drag rather than added up per event, so rounding and edge
  // corrections don't pile up.
  Vec2 target = contentStart_ + (*p - pointerStartCanvas_);
  Vec3 lp = c->localPosition();
  Vec2 now{lp.x, lp.y};
  if (!horizontal_) target.x = now.x;
  if (!vertical_) target.y = now.y;
  Vec2 delta = target - now;
  Vec2 over = OverEdge(delta);
  Bounds cb, vb;
  if (movementType_ == MovementType::Elastic && ContentBounds(cb, vb)) {
    // Rubber-band the part beyond the edge.
    for (int a = 0; a < 2; ++a)
      if (Axis(over, a) != 0) {
        float size = Axis(vb.max, a) - Axis(vb.min, a);
        // Delta plus over lands exactly on the edge. Subtracting the damped amount lets the
        // content pass it a little, since `over` points back inside: a pull of 100 in a view of
        // 200 shows about 43.
        SetAxis(delta, a, Axis(delta, a) + Axis(over, a) - RubberDelta(Axis(over, a), size));
      }
  } else if (movementType_ == MovementType::Clamped) {
    delta = delta + over;
  }
  MoveContent(delta);
}

void ScrollRect::OnEndDrag(const PointerEvent&) { dragging_ = false; }

void ScrollRect::Update() {
  Node* c = content_.get();
  if (!c || !c->rect()) return;
  // Unscaled time keeps scrolling alive while game time is slowed or stopped.
  float dt = Time::unscaledDeltaTime();
  Vec3 lp = c->localPosition();
  Vec2 pos{lp.x, lp.y};
  if (dragging_) {
    if (dt > 0 && inertia_) {
      Vec2 v = (pos - lastPosition_) / dt;
      // Blends towards the measured speed, about 16% per frame at 0.016 s, so one jerky frame
      // doesn't decide the glide after release.
      velocity_ = velocity_ + (v - velocity_) * std::min(1.0f, dt * 10);
    }
  } else if (dt > 0) {
    Vec2 over = OverEdge({});
    Vec2 move{};
    for (int a = 0; a < 2; ++a) {
      if (a == 0 ? !horizontal_ : !vertical_) {
        SetAxis(velocity_, a, 0);
        continue;
      }
      float v = Axis(velocity_, a);
      // The spring comes before the inertia case, so content beyond an edge returns even with
      // inertia off.
      if (movementType_ == MovementType::Elastic && Axis(over, a) != 0) {
        float p = Axis(pos, a);
        float next = SmoothDamp(p, p + Axis(over, a), v, elasticity_, dt);
        if (std::fabs(v) < 1) v = 0;
        SetAxis(move, a, next - p);
      } else if (inertia_) {
        // decelerationRate_ is the share of speed left after one second; the power makes that
        // independent of the frame rate. At 0.1, a speed of 1000 drops to 100 in a second.
        v *= std::pow(decelerationRate_, dt);
        if (std::fabs(v) < 1) v = 0;
        SetAxis(move, a, v * dt);
      } else {
        v = 0;
      }
      SetAxis(velocity_, a, v);
    }
    // Trims the step itself, so a glide ends on the edge instead of crossing it for a frame.
    if (movementType_ == MovementType::Clamped) move = move + OverEdge(move);
    MoveContent(move);
  }
  lp = c->localPosition();
  lastPosition_ = {lp.x, lp.y};
  Vec2 n = normalizedPosition();
  if (n != reportedPosition_) {
    reportedPosition_ = n;
    onValueChanged.Invoke(n);
  }
}

void ScrollRect::Reflect(Fields& f) {
  f("content", content_);
  f("viewport", viewport_);
  f("horizontal", horizontal_);
  f("vertical", vertical_);
  f("inertia", inertia_);
  f("decelerationRate", decelerationRate_);
  f("elasticity", elasticity_);
  f("movementType", movementType_);
}
void ScrollRect::OnEnable() {
  Node* c = content_.get();
  // Starts measuring from the present position, so a move made while disabled doesn't count as
  // drag speed.
  if (c) lastPosition_ = {c->localPosition().x, c->localPosition().y};
}
void ScrollRect::OnDisable() {
  // Drops a drag still in progress, so Update doesn't resume in the dragging state when enabled
  // again.
  dragging_ = false;
  velocity_ = {};
}

}  // namespace engine
