/*
 * Walks the UI tree from the root canvas down and gives nodes their rect and local position. A
 * node's size is settled first, then its layout group sets the children's anchors and sizes, and
 * LayoutNode turns those into rects before going deeper. The position written last is kept in
 * placedPosition, which lets the next pass recognise moves made through the transform.
 */
#include "runtime/canvas/layout.h"

#include "engine/node.h"
#include "engine/rect_transform.h"
#include "engine/ui_layout.h"

namespace rt {

using engine::Node;
using engine::Rect;
using engine::RectTransform;
using engine::Vec2;

namespace {

template <class T>
T* Enabled(const Node& n) {
  T* b = n.GetBehaviour<T>();
  return b && b->enabled() ? b : nullptr;
}

// Writes the local position only when it moved, so unchanged frames keep their transform stamps.
void Place(Node& n, RectTransform& rt, Vec2 pos) {
  engine::Vec3 lp = n.localPosition();
  if (lp.x != pos.x || lp.y != pos.y) n.SetLocalPosition({pos.x, pos.y, lp.z});
  rt.placedPosition = pos;
  rt.placed = true;
}

void LayoutChildren(Node& n, const Rect& rect) {
  // The group must run before the loop: Arrange only sets anchored values, which LayoutNode then
  // resolves.
  if (auto* group = Enabled<engine::LayoutGroup>(n)) group->Arrange(n, rect);
  for (Node* c : n.children())
    if (c->activeSelf() && c->rect()) LayoutNode(*c, rect);
}

}  // namespace

Vec2 CurrentSize(const Node& node) {
  const RectTransform* rt = node.rect();
  if (!rt) return {};
  if (rt->placed) return {rt->rect.width, rt->rect.height};
  return rt->sizeDelta;
}

void LayoutRootCanvas(Node& n, Vec2 screen, float scale) {
  RectTransform& rt = n.EnsureRect();
  Vec2 size = screen / scale;
  rt.anchorMin = rt.anchorMax = {0, 0};
  rt.pivot = {0.5f, 0.5f};
  rt.sizeDelta = size;
  // The position is in screen pixels and the size in canvas units: 1920x1080 at scale 2 gives
  // 960x540 units centred at 960,540.
  rt.anchoredPosition = screen * 0.5f;
  rt.rect = {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
  Place(n, rt, screen * 0.5f);
  engine::Vec3 s = n.localScale();
  if (s.x != scale || s.y != scale || s.z != scale) n.SetLocalScale({scale, scale, scale});
  LayoutChildren(n, rt.rect);
}

void LayoutNode(Node& n, const Rect& parent) {
  RectTransform& rt = *n.rect();
  if (rt.placed) {
    engine::Vec3 lp = n.localPosition();
    // A move made since the last pass goes into anchoredPosition; otherwise Place would write the
    // old spot back. Placed at x 10 and now at 15 adds 5.
    Vec2 moved = Vec2{lp.x, lp.y} - rt.placedPosition;
    if (moved.x != 0 || moved.y != 0) rt.anchoredPosition += moved;
  }
  Vec2 parentSize{parent.width, parent.height};
  // The part of the size that comes from the parent. Anchors 0 and 1 in a parent 400 wide span
  // 400, and a size delta of -20 leaves 380.
  Vec2 span = Scale(rt.anchorMax - rt.anchorMin, parentSize);
  if (auto* fitter = Enabled<engine::ContentSizeFitter>(n)) {
    using Fit = engine::ContentSizeFitter::Fit;
    bool fitW = fitter->horizontalFit() != Fit::Unconstrained;
    bool fitH = fitter->verticalFit() != Fit::Unconstrained;
    if (fitW) rt.sizeDelta.x = PreferredSizeOf(n).x - span.x;
    // Height may depend on the width (wrapped text), so the width is settled first.
    rt.rect.width = span.x + rt.sizeDelta.x;
    if (fitH) rt.sizeDelta.y = PreferredSizeOf(n).y - span.y;
  }
  Vec2 size = span + rt.sizeDelta;
  Vec2 parentMin{parent.x, parent.y};
  Vec2 anchorMin = parentMin + Scale(rt.anchorMin, parentSize);
  Vec2 ref = anchorMin + Scale(span, rt.pivot);
  // The rect is relative to the pivot, which is the node's local origin: pivot 0.5 and width 100
  // start at -50.
  rt.rect = {-rt.pivot.x * size.x, -rt.pivot.y * size.y, size.x, size.y};
  Place(n, rt, ref + rt.anchoredPosition);
  LayoutChildren(n, rt.rect);
}

void PlaceChild(Node& child, const Rect& parent, const Rect& target) {
  RectTransform& rt = child.EnsureRect();
  rt.anchorMin = rt.anchorMax = {0, 1};
  rt.sizeDelta = {target.width, target.height};
  Vec2 pivotPos{target.x + rt.pivot.x * target.width, target.y + rt.pivot.y * target.height};
  Vec2 topLeft{parent.x, parent.yMax()};
  // Keep a pending transform move out of it: the group decides where the child goes.
  Vec2 next = pivotPos - topLeft;
  if (rt.placed) {
    engine::Vec3 lp = child.localPosition();
    // With the current position taken as placed, LayoutNode finds no move to add to the position
    // set here.
    rt.placedPosition = {lp.x, lp.y};
  }
  rt.anchoredPosition = next;
}

}  // namespace rt
