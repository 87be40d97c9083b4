// engine/rect_transform.h: the layout data of a UI node.
//
// Rules:
// - Anchors are fractions of the parent rect (0..1); the pivot is a fraction of this rect.
//   `anchoredPosition` is the pivot's offset from the anchor reference point; `sizeDelta` is the
//   size beyond the anchors' span (the plain size when both anchors are equal).
// - The canvas layout writes `rect` (local, relative to the pivot) when something changed;
//   setters bump `version` so the layout knows.
// - `LayoutVersion()` counts every change anywhere that can alter a canvas layout: rect edits,
//   moves of UI nodes and of their parents, UI nodes added, removed, reordered, shown or hidden.
//   The canvases compare it with the count of their last layout to skip an unchanged frame.
#pragma once

#include <cstdint>

#include "engine/math.h"

namespace engine {

uint64_t LayoutVersion();
void BumpLayoutVersion();

struct RectTransform {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{};
  Vec2 sizeDelta{100, 100};

  // Results of the last layout, in the node's local space (the pivot at the origin).
  Rect rect{};
  uint32_t version = 1;
  // The local position the layout last wrote. When the node's local position differs at the next
  // layout, someone moved it (a tween, SetLocalPosition) and the move is taken into
  // anchoredPosition, so moving a UI node by its transform works as expected.
  Vec2 placedPosition{};
  bool placed = false;

  void SetAnchors(Vec2 min, Vec2 max) {
    anchorMin = min;
    anchorMax = max;
    Touch();
  }
  void SetPivot(Vec2 p) {
    pivot = p;
    Touch();
  }
  void SetAnchoredPosition(Vec2 p) {
    anchoredPosition = p;
    Touch();
  }
  void SetSizeDelta(Vec2 s) {
    sizeDelta = s;
    Touch();
  }
  // Stretching helpers: offsets of the rect's corners from the anchor corners.
  // Marks the rect changed (for edits of the fields themselves).
  void Touch() {
    ++version;
    BumpLayoutVersion();
  }
  Vec2 offsetMin() const { return anchoredPosition - Scale(sizeDelta, pivot); }
  Vec2 offsetMax() const { return anchoredPosition + Scale(sizeDelta, Vec2{1, 1} - pivot); }
  void SetOffsets(Vec2 min, Vec2 max) {
    sizeDelta = max - min;
    anchoredPosition = min + Scale(sizeDelta, pivot);
    Touch();
  }
};

}  // namespace engine
