// engine/canvas.h: canvases, the canvas scaler, alpha groups, the event system and UI helpers.
//
// Sections: UIEvent (handler lists) - Canvas - CanvasScaler - CanvasGroup - EventSystem -
// ui:: helpers (screen rects, forced layout) - LoadSprite.
//
// Rules:
// - A UI node has a rect transform (`node->EnsureRect()`) and sits below a node with a Canvas.
//   Canvas space is y-up, in canvas units; a root canvas spans the screen divided by its scale.
// - Layout runs once a frame after tweens, and only when something changed (a rect, a transform,
//   a node's activity, a component's setting or the screen size). `ui::ForceLayout()` runs it now.
// - UI node world positions are screen pixels with y up (x right, origin bottom-left), so
//   `node->position()` of two UI nodes on different canvases can be compared directly.
// - Pointer events are handled before game Update in the same frame; clicks fire there.
// - Main thread only.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/texture.h"
#include "engine/tween.h"

namespace engine {

class Node;

void ReportHandlerError(const char* what);  // logs "[ui] a handler failed: ..."

// --- UIEvent: a list of handlers, called in the order added --------------------------------
// Handlers may add or remove handlers while it runs (the call walks a snapshot). An exception in
// one handler is logged and the next handler still runs.
template <class... Args>
class UIEvent {
 public:
  using Handler = std::function<void(Args...)>;
  int Add(Handler fn) {
    auto e = std::make_shared<Entry>(Entry{++lastId_, std::move(fn), false});
    entries_.push_back(e);
    return e->id;
  }
  void Remove(int id) {
    for (auto& e : entries_)
      if (e->id == id) e->removed = true;
    std::erase_if(entries_, [](const auto& e) { return e->removed; });
  }
  void RemoveAll() {
    for (auto& e : entries_) e->removed = true;
    entries_.clear();
  }
  int count() const { return static_cast<int>(entries_.size()); }
  void Invoke(Args... args) const {
    auto snapshot = entries_;
    for (auto& e : snapshot) {
      if (e->removed) continue;
      try {
        e->fn(args...);
      } catch (const std::exception& ex) {
        ReportHandlerError(ex.what());
      } catch (...) {
        ReportHandlerError("unknown exception");
      }
    }
  }

 private:
  struct Entry {
    int id;
    Handler fn;
    bool removed;
  };
  std::vector<std::shared_ptr<Entry>> entries_;
  int lastId_ = 0;
};

// --- Canvas ------------------------------------------------------------------------------------
class Canvas : public Behaviour {
 public:
  enum class RenderMode { Overlay = 0, Camera = 1 };

  RenderMode renderMode() const { return renderMode_; }
  void SetRenderMode(RenderMode m);
  int sortingOrder() const { return sortingOrder_; }  // higher draws on top
  void SetSortingOrder(int order);
  bool overrideSorting() const { return overrideSorting_; }  // nested canvases only
  void SetOverrideSorting(bool on);
  // Camera mode: the camera behaviour that shows it (may be null). Camera canvases are laid out
  // and drawn in screen space like overlays, ordered with them by sorting order.
  Behaviour* worldCamera() const { return camera_.get(); }
  void SetWorldCamera(Behaviour* camera);

  // The root canvas is the topmost one above this node (itself when it has no canvas above).
  bool isRootCanvas() const;
  Canvas* rootCanvas();
  // Screen pixels per canvas unit (set by the CanvasScaler of the root canvas; 1 without one).
  float scaleFactor() const { return scaleFactor_; }
  // The sorting order this canvas draws with (its own when root or overriding, else its parent's).
  int effectiveSortingOrder();

  void Reflect(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class CanvasScaler;
  friend struct CanvasAccess;
  RenderMode renderMode_ = RenderMode::Overlay;
  int sortingOrder_ = 0;
  bool overrideSorting_ = false;
  Ref<Behaviour> camera_;
  float scaleFactor_ = 1;
};

// --- CanvasScaler: "scale with screen size" ---------------------------------------------------
// scale = 2 ^ lerp(log2(screenW / refW), log2(screenH / refH), matchWidthOrHeight).
class CanvasScaler : public Behaviour {
 public:
  Vec2 referenceResolution() const { return referenceResolution_; }
  void SetReferenceResolution(Vec2 r);
  float matchWidthOrHeight() const { return match_; }  // 0 width .. 1 height
  void SetMatchWidthOrHeight(float m);
  static float ScaleFor(Vec2 reference, float match, Vec2 screen);

  void Reflect(Fields& f) override;
  void OnEnable() override;

 private:
  Vec2 referenceResolution_{1080, 2340};
  float match_ = 0;
};

// --- CanvasGroup: alpha, interactable and raycast blocking that multiply down the tree -------
class CanvasGroup : public Behaviour, public Fadable {
 public:
  ~CanvasGroup() override;
  float alpha() const override { return alpha_; }
  void SetAlpha(float a) override;
  bool interactable() const { return interactable_; }
  void SetInteractable(bool on);
  bool blocksRaycasts() const { return blocksRaycasts_; }
  void SetBlocksRaycasts(bool on);

  void Reflect(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;
  // How many groups that are not interactable exist: while there are none, nothing needs to
  // look for one above a button.
  static int notInteractableCount();

 private:
  void CountInteractable(bool was);
  float alpha_ = 1;
  bool interactable_ = true;
  bool blocksRaycasts_ = true;
};

// --- EventSystem ---------------------------------------------------------------------------
// One pointer (the touch). A press goes to the topmost raycast target under it (higher sorting
// order first, then later in the tree), through masks, alpha groups and `raycastTarget`.
class EventSystem {
 public:
  // The pointer is over a UI raycast target now.
  static bool IsPointerOverUI();
  // This frame's pointer press landed on a UI raycast target (game code in Update checks this so
  // a board under the HUD never takes a tap that a button took).
  static bool PressConsumedThisFrame();
  // The press being held (or released this frame) started on UI.
  static bool IsPressOnUI();
  // The node of the topmost raycast target under a screen pixel; null when none.
  static Node* RaycastTopmost(Vec2 screen);
  // Screen pixels the pointer must move, pressed, before a drag starts.
  static float dragThreshold();
  static void SetDragThreshold(float pixels);
};

namespace ui {
// Marks UI state changed so the next layout and draw-list pass rebuild (setters call it).
void MarkChanged();
// Runs layout now when something changed (normally done once a frame after tweens).
void ForceLayout();
// The node's rect in screen pixels (origin top-left, axis-aligned bounds); nullopt when the node
// is not a laid-out UI node of an active canvas.
std::optional<Rect> ScreenRect(const Node& node);
std::optional<Vec2> ScreenCenter(const Node& node);
// A screen pixel in the node's local rect space (pivot at the origin, canvas units, y-up).
std::optional<Vec2> ScreenToLocal(const Node& node, Vec2 screen);
// The world point under a screen pixel on the plane of the node's rect (where a UI camera
// would put it); compare with other UI nodes' `position()`.
std::optional<Vec3> ScreenToWorldInRect(const Node& node, Vec2 screen);
// The rect's corners in world space: bottom-left, top-left, top-right, bottom-right.
std::optional<std::array<Vec3, 4>> WorldCorners(const Node& node);
}  // namespace ui

// --- sprites ---------------------------------------------------------------------------------
// "UI/name": texture resource "UI/name.png" with optional sidecar "UI/name.sprite.json"
//   {"border": [l, b, r, t], "pivot": [x, y], "ppu": 100}.
// "UI/atlas#name": a region of "UI/atlas.atlas.json"
//   {"texture": "UI/atlas.png", "sprites": {"name": {"rect": [x, y, w, h], "border": [...]}}}
//   (rect in texture pixels, origin top-left).
// Loaded sprites are cached by path. Missing or bad: null and a logged error.
SpritePtr LoadSprite(std::string_view path);

}  // namespace engine
