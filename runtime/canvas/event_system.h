// runtime/canvas/event_system.h: the pointer pass run before game Update: hit test, press,
// release, click, enter/exit and drags.
#pragma once

#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {
class Node;
}

namespace rt {

class PointerEvents {
 public:
  static PointerEvents& Get();
  void Reset();
  // One frame of pointer input (position in screen pixels, button 0 states).
  void Process(engine::Vec2 position, bool down, bool held, bool up);

  bool pressConsumed = false;  // this frame's press hit UI
  bool pressOnUI = false;      // the current (or just released) press started on UI
  float dragThreshold = 10;

 private:
  engine::Ref<engine::Node> downTarget_, clickTarget_, dragTarget_;
  std::vector<engine::Ref<engine::Node>> hovered_;
  engine::Vec2 pressPosition_{}, lastPosition_{};
  bool pressing_ = false, dragging_ = false, clickEligible_ = false, downSent_ = false;
  bool releasedLastFrame_ = false;
};

}  // namespace rt
