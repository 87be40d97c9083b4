// tests/ui/canvas_fixture.h: a scene with a main "Canvas" set up as a uniform scene would, and
// taps through the real event system.
#pragma once

#include <optional>

#include "engine/canvas.h"
#include "engine/node.h"
#include "runtime/core/engine.h"
#include "tests/ui/scene_fixture.h"
#include "ui/canvas_manager.h"
#include "ui/ui_manager.h"

namespace tessaro::test {

class CanvasTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    Lumo::UIManager::Instance().ClearResourceCache();
    Lumo::UIManager::Instance().ClearAllPanel(false);
    engine::Node* canvas = engine::Node::Create("Canvas");
    canvas->AddBehaviour<Lumo::CanvasManager>();
    Lumo::UIManager::Instance().InitCanvas();
  }
  Lumo::UIManager& ui() { return Lumo::UIManager::Instance(); }

  // Presses and releases at a screen pixel (origin top-left), then runs a frame more.
  void TapAt(engine::Vec2 p) {
    rt::InputEvent down{rt::InputEvent::Kind::PointerDown, p};
    rt::InputEvent up{rt::InputEvent::Kind::PointerUp, p};
    engine().QueueInput(down, 0);
    engine().QueueInput(up, 1);
    Step(3);
  }
  bool TapNode(const engine::Node* n) {
    engine::ui::ForceLayout();
    std::optional<engine::Vec2> c = engine::ui::ScreenCenter(*n);
    if (!c) return false;
    TapAt(*c);
    return true;
  }
};

}  // namespace tessaro::test
