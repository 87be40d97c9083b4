// runtime/canvas/canvas_system.h: the canvases of the running engine: change detection, layout,
// the ordered list of what is drawn and hit, and the draw list for the renderer.
//
// Rules:
// - `Refresh` is cheap when nothing changed: a comparison of change counts (the engine's layout
//   version, this system's own changes and the screen size), with no walk over the UI trees.
// - Items and geometry are valid until the next Refresh; they hold raw pointers that are safe
//   only because destroys happen at the end of the frame, after which Refresh runs again.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/math.h"
#include "runtime/canvas/ui_mesh.h"
#include "runtime/core/ui_draw_list.h"

namespace engine {
class Canvas;
class Graphic;
class Node;
}  // namespace engine

namespace rt {

// Local rect space to screen pixels (origin top-left).
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  engine::Vec2 Apply(engine::Vec2 p) const {
    return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty};
  }
  Affine Inverse() const;
};

// Axis-aligned screen bounds of a local rect.
engine::Rect ScreenBounds(const Affine& toScreen, const engine::Rect& local);

struct UiItem {
  engine::Node* node = nullptr;
  engine::Graphic* graphic = nullptr;
  Affine toScreen, toLocal;
  engine::Rect rect{};  // local
  engine::Rect clip{};  // screen
  bool clipped = false;
  float alpha = 1;
  float scale = 1;  // the canvas's screen pixels per unit
  bool draw = true;
  bool raycast = false;
};

struct NodeGeometry {
  Affine toScreen, toLocal;
  engine::Rect rect{};
  float scale = 1;
};

class CanvasSystem {
 public:
  static CanvasSystem& Get();
  void Reset();

  void AddCanvas(engine::Canvas* c);
  void RemoveCanvas(engine::Canvas* c);
  void MarkChanged() { ++changes_; }

  // Lays out and rebuilds the item list when anything changed since the last call.
  void Refresh(int screenWidth, int screenHeight);
  void Refresh();  // at the engine's screen size
  // The topmost raycast target's item under a screen pixel.
  const UiItem* Raycast(engine::Vec2 screen) const;
  const NodeGeometry* Geometry(const engine::Node& node) const;
  const UiDrawList& DrawList(int screenWidth, int screenHeight);

  const std::vector<UiItem>& items() const { return items_; }
  uint64_t layoutCount() const { return layouts_; }

 private:
  struct WalkState {
    float alpha = 1;
    bool blocks = true;
    engine::Rect clip{};
    bool clipped = false;
    int layer = 0;
    float scale = 1;
  };
  struct Layer {
    int sortingOrder;
    int sequence;
    std::vector<UiItem> items;
  };
  bool Unchanged(int w, int h);
  void Rebuild(int w, int h);
  void Collect(engine::Node& n, WalkState s, std::vector<Layer>& layers, bool root);
  void BuildDrawList(int w, int h);
  std::vector<engine::Canvas*> RootCanvases() const;

  std::vector<engine::Canvas*> canvases_;
  std::vector<UiItem> items_;  // draw order, bottom first
  std::unordered_map<const engine::Node*, NodeGeometry> geometry_;
  uint64_t changes_ = 1, seenChanges_ = 0;
  uint64_t seenLayoutVersion_ = 0;  // the engine's layout version after the last layout
  int width_ = 0, height_ = 0;
  uint64_t layouts_ = 0;
  uint64_t itemsVersion_ = 0, drawnVersion_ = 0;
  UiDrawList list_;
  engine::UiMesh mesh_;
};

}  // namespace rt
