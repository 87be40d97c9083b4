/*
 * Keeps the registered canvases laid out and turns their node trees into a flat list of items,
 * bottom first, plus the geometry of each node reached. Refresh compares change counts and, when
 * one differs, lays out the root canvases, walks their trees into layers and sorts the layers into
 * the final list. Raycast reads that list from the top down, and Geometry looks up single nodes.
 * Both return pointers into this shared state, so call Refresh before them and drop the results at
 * the next one.
 */
#include "runtime/canvas/canvas_system.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/canvas.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/rect_transform.h"
#include "engine/scene.h"
#include "engine/ui_graphics.h"
#include "runtime/canvas/font_atlas.h"
#include "runtime/canvas/layout.h"

namespace engine {
struct CanvasAccess {
  static void SetScale(Canvas& c, float s) { c.scaleFactor_ = s; }
};
}  // namespace engine

namespace rt {

using engine::Canvas;
using engine::Node;
using engine::Rect;
using engine::Vec2;

namespace {

// Finds the first enabled behaviour of type T or derived from it; disabled ones are passed over,
// so a later enabled one still counts.
template <class T>
T* Enabled(const Node& n) {
  for (auto& b : n.behaviours())
    if (auto* t = dynamic_cast<T*>(b.get()); t && t->enabled()) return t;
  return nullptr;
}

// World y points up and screen y down, so the y row is negated and measured from the screen
// height: at height 600, a node at world y 100 lands at 500. Depth is dropped.
Affine FromNode(const Node& n, int screenHeight) {
  const engine::Mat4& m = n.localToWorld();
  Affine a;
  a.a = m(0, 0);
  a.b = m(0, 1);
  a.tx = m(0, 3);
  a.c = -m(1, 0);
  a.d = -m(1, 1);
  a.ty = static_cast<float>(screenHeight) - m(1, 3);
  return a;
}

}  // namespace

// All four corners are needed because rotation can make any of them the extreme one.
Rect ScreenBounds(const Affine& t, const Rect& r) {
  Vec2 p[4] = {t.Apply({r.x, r.y}), t.Apply({r.xMax(), r.y}), t.Apply({r.x, r.yMax()}),
               t.Apply({r.xMax(), r.yMax()})};
  float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (auto& q : p) {
    x0 = std::min(x0, q.x);
    x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y);
    y1 = std::max(y1, q.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

namespace {

// Rects that do not overlap give a zero size, never a negative one: spans 0 to 10 and 20 to 30
// give x 20, width 0.
Rect Intersect(const Rect& a, const Rect& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

float ScaleOf(const Canvas& c, Vec2 screen) {
  auto* scaler = Enabled<engine::CanvasScaler>(*c.node());
  return scaler ? engine::CanvasScaler::ScaleFor(scaler->referenceResolution(),
                                                 scaler->matchWidthOrHeight(), screen)
                : 1.0f;
}

}  // namespace

Affine Affine::Inverse() const {
  float det = a * d - b * c;
  // A node scaled to nothing has no inverse; the zeros avoid a division by zero and map every
  // point to (0, 0).
  if (std::fabs(det) < 1e-12f) return {0, 0, 0, 0, 0, 0};
  Affine r;
  r.a = d / det;
  r.b = -b / det;
  r.c = -c / det;
  r.d = a / det;
  // Uses the inverted terms just computed, so it has to come after them. A scale of 2 with tx 10
  // gives r.a 0.5 and r.tx -5, which takes 10 back to 0.
  r.tx = -(r.a * tx + r.b * ty);
  r.ty = -(r.c * tx + r.d * ty);
  return r;
}

CanvasSystem& CanvasSystem::Get() {
  static CanvasSystem s;
  return s;
}

void CanvasSystem::Reset() {
  canvases_.clear();
  items_.clear();
  geometry_.clear();
  list_.Clear();
  // Makes the counts differ, so the next Refresh rebuilds even at the same screen size.
  changes_ = seenChanges_ + 1;
}

void CanvasSystem::AddCanvas(Canvas* c) {
  if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
  ++changes_;
}
void CanvasSystem::RemoveCanvas(Canvas* c) {
  std::erase(canvases_, c);
  ++changes_;
}

// Returns only active root canvases in drawing order. Those without a scene come last among equal
// sorting orders.
std::vector<Canvas*> CanvasSystem::RootCanvases() const {
  std::vector<Canvas*> roots;
  for (Canvas* c : canvases_)
    if (c->isActiveAndEnabled() && c->isRootCanvas()) roots.push_back(c);
  // Equal sorting orders draw in the order of their scene roots (then of registration).
  auto rootIndex = [](Canvas* c) {
    Node* top = c->node()->root();
    engine::Scene* scene = top ? top->scene() : nullptr;
    if (!scene) return std::numeric_limits<size_t>::max();
    const auto& list = scene->roots();
    return static_cast<size_t>(std::find(list.begin(), list.end(), top) - list.begin());
  };
  std::stable_sort(roots.begin(), roots.end(), [&](Canvas* a, Canvas* b) {
    if (a->sortingOrder() != b->sortingOrder()) return a->sortingOrder() < b->sortingOrder();
    return rootIndex(a) < rootIndex(b);
  });
  return roots;
}

void CanvasSystem::Refresh() { Refresh(engine::Screen::width(), engine::Screen::height()); }

void CanvasSystem::Refresh(int w, int h) {
  if (Unchanged(w, h)) return;
  Rebuild(w, h);
  // A glyph atlas that filled up during the pass is emptied (or grown) now; lay the labels out
  // again until their text fits.
  FontAtlas::Get().Refit([&] { Rebuild(w, h); });
}

// Node movement shows up in the layout version; canvases added or removed and MarkChanged calls
// show up in changes_.
bool CanvasSystem::Unchanged(int w, int h) {
  return w == width_ && h == height_ && changes_ == seenChanges_ &&
         engine::LayoutVersion() == seenLayoutVersion_;
}

void CanvasSystem::Rebuild(int w, int h) {
  // Taken before the layout, so a change marked while it runs still causes a rebuild at the next
  // Refresh.
  seenChanges_ = changes_;
  width_ = w;
  height_ = h;
  ++layouts_;
  Vec2 screen{static_cast<float>(w), static_cast<float>(h)};
  auto roots = RootCanvases();
  std::vector<Layer> layers;
  geometry_.clear();
  // Every root is laid out before any is collected, so the walk below reads finished rects.
  for (Canvas* c : roots) {
    float scale = ScaleOf(*c, screen);
    engine::CanvasAccess::SetScale(*c, scale);
    LayoutRootCanvas(*c->node(), screen, scale);
  }
  for (Canvas* c : roots) {
    WalkState s;
    s.scale = c->scaleFactor();
    s.layer = static_cast<int>(layers.size());
    layers.push_back({c->sortingOrder(), s.layer, {}});
    Collect(*c->node(), s, layers, true);
  }
  // Sorted only after all walks, because s.layer is an index into this vector. A root at order 0
  // with a nested canvas at 5 and another root at 3 draw as 0, 3, 5; equal orders keep the order
  // in which they were added.
  std::stable_sort(layers.begin(), layers.end(), [](const Layer& a, const Layer& b) {
    return a.sortingOrder != b.sortingOrder ? a.sortingOrder < b.sortingOrder
                                            : a.sequence < b.sequence;
  });
  items_.clear();
  for (Layer& l : layers)
    for (UiItem& it : l.items) items_.push_back(it);
  ++itemsVersion_;
  // What the layout itself moved is part of this layout, not a change after it.
  seenLayoutVersion_ = engine::LayoutVersion();
}

// The state is passed by value, so what a node changes reaches its descendants but not its
// siblings. An inactive node, or one without a rect, ends the walk for its whole subtree.
void CanvasSystem::Collect(Node& n, WalkState s, std::vector<Layer>& layers, bool root) {
  const engine::RectTransform* rt = n.rect();
  if (!n.activeInHierarchy() || !rt) return;
  Canvas* nested = root ? nullptr : Enabled<Canvas>(n);
  // A nested canvas with its own sorting gets a separate layer; others draw within their parent's.
  if (nested && nested->overrideSorting()) {
    s.layer = static_cast<int>(layers.size());
    layers.push_back({nested->sortingOrder(), s.layer, {}});
  }
  // Groups combine down the tree: 0.5 inside 0.5 gives 0.25, and one group that does not block
  // raycasts turns them off for everything below it.
  if (auto* g = Enabled<engine::CanvasGroup>(n)) {
    s.alpha *= g->alpha();
    s.blocks = s.blocks && g->blocksRaycasts();
  }
  NodeGeometry geo;
  geo.toScreen = FromNode(n, height_);
  geo.toLocal = geo.toScreen.Inverse();
  geo.rect = rt->rect;
  geo.scale = s.scale;
  geometry_[&n] = geo;

  auto* mask = Enabled<engine::Mask>(n);
  if (auto* graphic = Enabled<engine::Graphic>(n)) {
    UiItem it;
    it.node = &n;
    it.graphic = graphic;
    it.toScreen = geo.toScreen;
    it.toLocal = geo.toLocal;
    it.rect = rt->rect;
    it.clip = s.clip;
    it.clipped = s.clipped;
    it.alpha = s.alpha;
    it.scale = s.scale;
    // A mask with its graphic hidden is still listed, so it can be hit although it is not drawn.
    it.draw = !(mask && !mask->showMaskGraphic());
    it.raycast = graphic->raycastTarget() && s.blocks;
    // A parent is added before its children, so the children draw over it.
    layers[s.layer].items.push_back(it);
  }
  // Set after the node's own item was added, so a mask clips its descendants and not itself. The
  // clip is an upright screen box, so a rotated mask clips to its bounds; nested masks clip to
  // their overlap.
  if (mask || Enabled<engine::RectMask2D>(n)) {
    Rect r = ScreenBounds(geo.toScreen, rt->rect);
    s.clip = s.clipped ? Intersect(s.clip, r) : r;
    s.clipped = true;
  }
  for (Node* c : n.children()) Collect(*c, s, layers, false);
}

// Goes from the last drawn item to the first, so the topmost one wins. The clip is tested in
// screen pixels and the rect in local space, which makes rotated items hit by their real shape.
const UiItem* CanvasSystem::Raycast(Vec2 p) const {
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    if (!it->raycast) continue;
    if (it->clipped && !it->clip.Contains(p)) continue;
    if (it->rect.Contains(it->toLocal.Apply(p))) return &*it;
  }
  return nullptr;
}

// Null when the last rebuild did not reach the node.
const NodeGeometry* CanvasSystem::Geometry(const Node& n) const {
  auto it = geometry_.find(&n);
  return it == geometry_.end() ? nullptr : &it->second;
}

}  // namespace rt
