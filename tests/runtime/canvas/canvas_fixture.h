// tests/runtime/canvas/canvas_fixture.h: an engine with a root canvas scaled from 1080x2340,
// helpers to add UI nodes and to press, move and release the pointer.
#pragma once

#include <string>

#include "engine/canvas.h"
#include "engine/node.h"
#include "engine/rect_transform.h"
#include "engine/ui_graphics.h"
#include "engine/ui_widgets.h"
#include "tests/support/engine_fixture.h"

namespace tessaro::test {

class CanvasTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    canvasNode = engine::Node::Create("Canvas");
    canvas = canvasNode->AddBehaviour<engine::Canvas>();
    canvasNode->AddBehaviour<engine::CanvasScaler>();
  }

  // A UI node anchored at `anchorMin`..`anchorMax` with the given position and size delta.
  static engine::Node* Ui(const std::string& name, engine::Node* parent,
                          engine::Vec2 anchorMin = {0.5f, 0.5f},
                          engine::Vec2 anchorMax = {0.5f, 0.5f}, engine::Vec2 pos = {},
                          engine::Vec2 size = {100, 100}, engine::Vec2 pivot = {0.5f, 0.5f}) {
    engine::Node* n = engine::Node::Create(name, parent);
    engine::RectTransform& r = n->EnsureRect();
    r.SetAnchors(anchorMin, anchorMax);
    r.SetPivot(pivot);
    r.SetAnchoredPosition(pos);
    r.SetSizeDelta(size);
    return n;
  }
  // A centred square with an image, in canvas units.
  static engine::Node* Box(const std::string& name, engine::Node* parent, engine::Vec2 pos,
                           engine::Vec2 size) {
    engine::Node* n = Ui(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
    n->AddBehaviour<engine::UiImage>();
    return n;
  }
  static engine::Button* AddButton(engine::Node* n, int* clicks) {
    auto* b = n->AddBehaviour<engine::Button>();
    if (!b->targetGraphic()) b->SetTargetGraphic(n->GetBehaviour<engine::Graphic>());
    b->onClick.Add([clicks] { ++*clicks; });
    return b;
  }

  void Press(engine::Vec2 p) { Queue(rt::InputEvent::Kind::PointerDown, p); }
  void Move(engine::Vec2 p) { Queue(rt::InputEvent::Kind::PointerMove, p); }
  void Release(engine::Vec2 p) { Queue(rt::InputEvent::Kind::PointerUp, p); }
  void Tap(engine::Vec2 p) {
    Press(p);
    Release(p);
  }
  // Screen centre of a node (the layout runs first).
  static engine::Vec2 Center(const engine::Node* n) { return *engine::ui::ScreenCenter(*n); }

  engine::Node* canvasNode = nullptr;
  engine::Canvas* canvas = nullptr;

 private:
  // Each call is one frame: the event is queued and the frame runs.
  void Queue(rt::InputEvent::Kind kind, engine::Vec2 p) {
    rt::InputEvent e{};
    e.kind = kind;
    e.position = p;
    engine().QueueInput(e, 0);
    Step();
  }
};

}  // namespace tessaro::test
