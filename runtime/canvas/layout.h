// runtime/canvas/layout.h: rect layout: from anchors, pivot, position and size to each UI node's
// rect and local position, top-down, with fitters and layout groups on the way.
#pragma once

#include "engine/math.h"

namespace engine {
class Node;
}

namespace rt {

// Lays out a root canvas node for a screen of `screen` pixels at `scale` pixels per unit.
void LayoutRootCanvas(engine::Node& canvasNode, engine::Vec2 screen, float scale);
// Lays out `node` and its subtree inside a parent rect (the parent's local rect).
void LayoutNode(engine::Node& node, const engine::Rect& parentRect);
// The size a node has now (its last laid-out rect, else its size delta).
engine::Vec2 CurrentSize(const engine::Node& node);
// Places a child at a rect given in its parent's local space (anchored top-left), for groups.
void PlaceChild(engine::Node& child, const engine::Rect& parentRect, const engine::Rect& target);

}  // namespace rt
