// The canvas engine module: pointer events before game Update, layout after tweens, the draw
// list for the renderer, and the driver's view of UI nodes.
#include <memory>

#include "engine/canvas.h"
#include "engine/driver.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/rect_transform.h"
#include "engine/ui_graphics.h"
#include "runtime/canvas/canvas_system.h"
#include "runtime/canvas/event_system.h"
#include "runtime/core/module.h"
#include "runtime/core/ui_draw_list.h"

namespace rt {

void ClearSpriteCache();  // sprite_loader.cpp

namespace {

// Connects the shared canvas and pointer systems to the frame: input is handled early, layout is
// brought up to date after tweens, and the renderer asks for the draw list.
class CanvasModule final : public Module, public UiDrawListProvider {
 public:
  // The systems are singletons that outlive a module, so state from an earlier engine is cleared
  // before this one starts.
  CanvasModule() {
    CanvasSystem::Get().Reset();
    PointerEvents::Get().Reset();
    ClearSpriteCache();
    SetUiDrawListProvider(this);
    RegisterDriverHooks();
  }
  ~CanvasModule() override {
    // Unregisters only itself: a newer module may already be the provider, and a pointer left to
    // this one would dangle.
    if (GetUiDrawListProvider() == this) SetUiDrawListProvider(nullptr);
    CanvasSystem::Get().Reset();
    PointerEvents::Get().Reset();
  }
  const char* name() const override { return "canvas"; }

  void EarlyUpdate() override {
    // Layout comes first so that the pointer is tested against where the nodes are now.
    CanvasSystem::Get().Refresh();
    PointerEvents::Get().Process(
        engine::Input::mousePosition(), engine::Input::GetMouseButtonDown(0),
        engine::Input::GetMouseButton(0), engine::Input::GetMouseButtonUp(0));
  }
  // Tweens may have moved nodes since EarlyUpdate; if nothing changed this is only a comparison.
  void AfterTweens() override { CanvasSystem::Get().Refresh(); }
  const UiDrawList& DrawList(int w, int h) override { return CanvasSystem::Get().DrawList(w, h); }

 private:
  static void RegisterDriverHooks() {
    // The hooks are added to the driver, not replaced, so a second module in the same process must
    // not add them again. They capture nothing and so do not depend on any one module.
    static bool done = false;
    if (done) return;
    done = true;
    engine::Driver::AddScreenLocator([](const engine::Node& n) -> std::optional<engine::Vec2> {
      return engine::ui::ScreenCenter(n);
    });
    engine::Driver::AddInspector([](const engine::Node& n, engine::Json& answer) {
      if (auto* t = n.GetBehaviour<engine::Text>()) answer["text"] = t->text();
    });
  }
};

}  // namespace

RT_REGISTER_MODULE(Canvas, 400, [](Engine&) { return std::make_unique<CanvasModule>(); });

}  // namespace rt

namespace engine::ui {

void ForceLayout() { rt::CanvasSystem::Get().Refresh(); }

// Refreshes first, so changes made earlier in the frame count. Empty for a node the last layout
// did not reach, such as an inactive one. A rotated node gives its enclosing box.
std::optional<Rect> ScreenRect(const Node& node) {
  rt::CanvasSystem::Get().Refresh();
  const rt::NodeGeometry* g = rt::CanvasSystem::Get().Geometry(node);
  if (!g) return std::nullopt;
  return rt::ScreenBounds(g->toScreen, g->rect);
}

std::optional<Vec2> ScreenCenter(const Node& node) {
  rt::CanvasSystem::Get().Refresh();
  const rt::NodeGeometry* g = rt::CanvasSystem::Get().Geometry(node);
  if (!g) return std::nullopt;
  return g->toScreen.Apply(g->rect.center());
}

// The result is in the node's own rect space, so it can be compared directly with the node's rect.
std::optional<Vec2> ScreenToLocal(const Node& node, Vec2 screen) {
  rt::CanvasSystem::Get().Refresh();
  const rt::NodeGeometry* g = rt::CanvasSystem::Get().Geometry(node);
  if (!g) return std::nullopt;
  return g->toLocal.Apply(screen);
}

// Places the pixel on the node's own plane, at local z 0, and then transforms it to world space.
std::optional<Vec3> ScreenToWorldInRect(const Node& node, Vec2 screen) {
  auto local = ScreenToLocal(node, screen);
  if (!local) return std::nullopt;
  return node.TransformPoint({local->x, local->y, 0});
}

std::optional<std::array<Vec3, 4>> WorldCorners(const Node& node) {
  rt::CanvasSystem::Get().Refresh();
  // Only nodes with a rect get geometry, so this check also covers the use of node.rect() below.
  if (!rt::CanvasSystem::Get().Geometry(node)) return std::nullopt;
  const Rect& r = node.rect()->rect;
  // The order goes around the rect from (x, y): a 10 by 4 rect at the origin gives (0,0), (0,4),
  // (10,4), (10,0) before the transform.
  return std::array<Vec3, 4>{
      node.TransformPoint({r.x, r.y, 0}), node.TransformPoint({r.x, r.yMax(), 0}),
      node.TransformPoint({r.xMax(), r.yMax(), 0}), node.TransformPoint({r.xMax(), r.y, 0})};
}

}  // namespace engine::ui
