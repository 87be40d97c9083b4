/*
 * Turns a frame's pointer position and button state into handler calls on UI nodes. Process
 * raycasts for the item under the pointer, then walks up its parents to choose the nodes that take
 * the press, click and drag. Those targets are held from press to release, so later frames act on
 * the nodes chosen at the press. Within one call the order is hover, press, motion, release, so a
 * press and release in the same frame can still click. The EventSystem functions at the end expose
 * the resulting flags or raycast after a refresh.
 */
#include "runtime/canvas/event_system.h"

#include <algorithm>

#include "engine/canvas.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/ui_widgets.h"
#include "runtime/canvas/canvas_system.h"

namespace rt {

using engine::Node;
using engine::PointerEvent;
using engine::PointerHandler;

namespace {

// Matches a handler that has any of the bits in `kind`, and skips inactive or disabled ones.
std::vector<PointerHandler*> HandlersOn(Node& n, int kind) {
  std::vector<PointerHandler*> out;
  for (auto& b : n.behaviours())
    if (auto* h = dynamic_cast<PointerHandler*>(b.get());
        h && b->isActiveAndEnabled() && (h->pointerKinds() & kind))
      out.push_back(h);
  return out;
}

// The nearest node from `start` up that handles `kind`.
Node* FindHandler(Node* start, int kind) {
  for (Node* n = start; n; n = n->parent())
    if (!HandlersOn(*n, kind).empty()) return n;
  return nullptr;
}

// Handlers are looked up again at each send, so one disabled since the press gets no call; an
// empty target sends nothing.
template <class F>
void Send(const engine::Ref<Node>& target, int kind, F&& call) {
  if (Node* n = target.get())
    for (PointerHandler* h : HandlersOn(*n, kind)) call(*h);
}

Node* HitNode(engine::Vec2 p) {
  const UiItem* it = CanvasSystem::Get().Raycast(p);
  return it ? it->node : nullptr;
}

}  // namespace

PointerEvents& PointerEvents::Get() {
  static PointerEvents e;
  return e;
}

void PointerEvents::Reset() {
  // The threshold is a setting rather than press state, so it survives the reset.
  float threshold = dragThreshold;
  *this = PointerEvents{};
  dragThreshold = threshold;
}

void PointerEvents::Process(engine::Vec2 pos, bool down, bool held, bool up) {
  pressConsumed = false;
  // pressOnUI stays set through the release frame and is dropped on the next, unless a new press
  // sets it afresh.
  if (releasedLastFrame_ && !down) pressOnUI = false;
  releasedLastFrame_ = false;
  Node* hit = HitNode(pos);
  PointerEvent e;
  e.position = pos;
  e.pressPosition = pressPosition_;
  e.delta = pos - lastPosition_;
  e.pressed = downTarget_.get();

  // Enter and exit for every handler on the path from the hit up.
  std::vector<engine::Ref<Node>> path;
  for (Node* n = hit; n; n = n->parent())
    if (!HandlersOn(*n, PointerHandler::Enter | PointerHandler::Exit).empty()) path.push_back(n);
  // Compares the old path with the new: exits go out first, then enters, and nodes on both get
  // neither. Moving between two children of one panel does not exit the panel.
  for (auto& old : hovered_)
    if (std::find(path.begin(), path.end(), old) == path.end())
      Send(old, PointerHandler::Exit, [&](PointerHandler& h) { h.OnPointerExit(e); });
  for (auto& now : path)
    if (std::find(hovered_.begin(), hovered_.end(), now) == hovered_.end())
      Send(now, PointerHandler::Enter, [&](PointerHandler& h) { h.OnPointerEnter(e); });
  hovered_ = std::move(path);

  if (down) {
    pressing_ = true;
    pressOnUI = pressConsumed = hit != nullptr;
    pressPosition_ = lastPosition_ = pos;
    e.pressPosition = pos;
    e.delta = {};
    // The three targets may be different nodes, such as a button inside a scrolling area that
    // takes the drag.
    downTarget_ = FindHandler(hit, PointerHandler::Down);
    clickTarget_ = FindHandler(hit, PointerHandler::Click);
    dragTarget_ = FindHandler(hit, PointerHandler::Drag);
    dragging_ = false;
    clickEligible_ = true;
    // Records that an Up is owed, so it is sent once, either when a drag takes over or at release.
    downSent_ = static_cast<bool>(downTarget_);
    e.pressed = downTarget_.get() ? downTarget_.get() : hit;
    Send(downTarget_, PointerHandler::Down, [&](PointerHandler& h) { h.OnPointerDown(e); });
  }

  if (pressing_ && (held || up) && pos != lastPosition_) {
    e.delta = pos - lastPosition_;
    // Distance is measured from the press, not the last frame. With a threshold of 10, a move from
    // (100, 100) to (106, 108) is exactly 10 and starts the drag, which gets OnBeginDrag and
    // OnDrag in the same frame.
    if (dragTarget_ && !dragging_ && (pos - pressPosition_).Length() >= dragThreshold) {
      dragging_ = true;
      // A drag taken by something else ends the press of the button under it: no click.
      if (dragTarget_ != downTarget_ && downSent_) {
        Send(downTarget_, PointerHandler::Up, [&](PointerHandler& h) { h.OnPointerUp(e); });
        downSent_ = false;
      }
      // A node that handles both drag and click keeps its click after being dragged.
      if (dragTarget_ != clickTarget_) clickEligible_ = false;
      Send(dragTarget_, PointerHandler::Drag, [&](PointerHandler& h) { h.OnBeginDrag(e); });
    }
    if (dragging_) Send(dragTarget_, PointerHandler::Drag, [&](PointerHandler& h) { h.OnDrag(e); });
    lastPosition_ = pos;
  }

  if (up && pressing_) {
    pressing_ = false;
    releasedLastFrame_ = true;
    if (downSent_)
      Send(downTarget_, PointerHandler::Up, [&](PointerHandler& h) { h.OnPointerUp(e); });
    // A click needs the release to resolve to the same handler as the press, so pressing a
    // button's label and releasing on its background still counts.
    Node* releasedOn = FindHandler(hit, PointerHandler::Click);
    if (clickEligible_ && clickTarget_ && releasedOn && clickTarget_ == releasedOn)
      Send(clickTarget_, PointerHandler::Click, [&](PointerHandler& h) { h.OnPointerClick(e); });
    if (dragging_)
      Send(dragTarget_, PointerHandler::Drag, [&](PointerHandler& h) { h.OnEndDrag(e); });
    downTarget_ = clickTarget_ = dragTarget_ = nullptr;
    dragging_ = downSent_ = clickEligible_ = false;
  }
}

}  // namespace rt

namespace engine {

bool EventSystem::IsPointerOverUI() {
  // Refreshing first makes the raycast use current items rather than those of the last pass.
  rt::CanvasSystem::Get().Refresh();
  return rt::CanvasSystem::Get().Raycast(Input::mousePosition()) != nullptr;
}
bool EventSystem::PressConsumedThisFrame() { return rt::PointerEvents::Get().pressConsumed; }
bool EventSystem::IsPressOnUI() { return rt::PointerEvents::Get().pressOnUI; }
Node* EventSystem::RaycastTopmost(Vec2 screen) {
  rt::CanvasSystem::Get().Refresh();
  const rt::UiItem* it = rt::CanvasSystem::Get().Raycast(screen);
  return it ? it->node : nullptr;
}
float EventSystem::dragThreshold() { return rt::PointerEvents::Get().dragThreshold; }
void EventSystem::SetDragThreshold(float px) { rt::PointerEvents::Get().dragThreshold = px; }

}  // namespace engine
