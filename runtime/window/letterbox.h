// runtime/window/letterbox.h: where the game's frame sits in a window of another shape, and
// how window points map back to game pixels.
#pragma once

#include <algorithm>

#include "engine/math.h"

namespace rt {

struct Letterbox {
  float x = 0, y = 0;  // top-left corner of the frame in the window, window pixels
  float scale = 1;     // window pixels per game pixel

  // The largest rectangle with the frame's aspect that fits the window, centred.
  static Letterbox Fit(int frameW, int frameH, int windowW, int windowH) {
    Letterbox l;
    if (frameW <= 0 || frameH <= 0 || windowW <= 0 || windowH <= 0) return l;
    l.scale = std::min(static_cast<float>(windowW) / frameW, static_cast<float>(windowH) / frameH);
    l.x = (windowW - frameW * l.scale) / 2;
    l.y = (windowH - frameH * l.scale) / 2;
    return l;
  }
  engine::Vec2 ToGame(engine::Vec2 window) const {
    return {(window.x - x) / scale, (window.y - y) / scale};
  }
};

}  // namespace rt
