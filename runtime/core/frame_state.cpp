/*
 * Holds the time, input and application state as single instances made on first use, and applies
 * one frame's queued events to the input state.
 */
#include "runtime/core/frame_state.h"

#include <algorithm>

namespace rt {

TimeState& TimeNow() {
  static TimeState t;
  return t;
}
InputState& InputNow() {
  static InputState s;
  return s;
}
AppState& App() {
  static AppState a;
  return a;
}

void InputState::BeginFrame() {
  // Down and up flags live for one frame, so they are cleared even when no events are queued; the
  // held flags carry over.
  down.fill(false);
  up.fill(false);
  keyDown.fill(false);
  keyUp.fill(false);
  scroll = 0;
  if (queued.empty()) return;
  std::vector<InputEvent> events = std::move(queued.front());
  queued.pop_front();
  for (const InputEvent& e : events) {
    // Button 7 counts as 2 and -1 as 0, which keeps the index inside the arrays.
    int b = std::clamp(e.button, 0, kButtons - 1);
    auto k = static_cast<size_t>(e.key);
    switch (e.kind) {
      case InputEvent::Kind::PointerDown:
        position = e.position;
        // Only a change from released to held raises the flag. A press and release in one bucket
        // sets both down and up.
        if (!held[b]) down[b] = true;
        held[b] = true;
        break;
      case InputEvent::Kind::PointerUp:
        position = e.position;
        if (held[b]) up[b] = true;
        held[b] = false;
        break;
      case InputEvent::Kind::PointerMove:
        position = e.position;
        break;
      case InputEvent::Kind::KeyDown:
        if (!keyHeld[k]) keyDown[k] = true;
        keyHeld[k] = true;
        break;
      case InputEvent::Kind::KeyUp:
        if (keyHeld[k]) keyUp[k] = true;
        keyHeld[k] = false;
        break;
      case InputEvent::Kind::Scroll:
        scroll += e.scroll;
        break;
    }
  }
}

}  // namespace rt
