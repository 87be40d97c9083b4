// engine/input.h: pointer and keys as seen by this frame.
//
// Rules:
// - Positions are screen pixels with the origin at the top-left.
// - Button 0 is the touch (left mouse button), 2 the middle button.
// - "Down" and "Up" are true for exactly one frame. Escape is the device's Back button.
#pragma once

#include "engine/math.h"

namespace engine {

enum class Key { Escape, Space, Return, Backspace, Left, Right, Up, Down, Count };

class Input {
 public:
  static Vec2 mousePosition();
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButton(int button);
  static bool GetMouseButtonUp(int button);
  static bool GetKeyDown(Key key);
  static bool GetKey(Key key);
  static bool GetKeyUp(Key key);
  static float mouseScrollDelta();
};

// The size of the screen the game renders to, in pixels.
class Screen {
 public:
  static int width();
  static int height();
};

}  // namespace engine
