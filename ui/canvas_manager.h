// ui/canvas_manager.h: turns its node into a screen canvas for framework panels.
// Camera mode, UI layer, scaled with the screen from 1080 x 2340 matching height; the node
// named "AlertCanvas" sorts at 99 (above everything). The node survives scene loads.
#pragma once

#include "engine/behaviour.h"

namespace engine {
class Canvas;
}

namespace Lumo {

class CanvasManager : public engine::Behaviour {
 public:
  static constexpr int kAlertSortingOrder = 99;
  void Awake() override;
  engine::Canvas* canvas() const { return canvas_; }

 private:
  engine::Canvas* canvas_ = nullptr;
};

}  // namespace Lumo
