// ui/ui_fitters.h: a canvas-scaler fixer for landscape-designed canvases and a label-width
// fitter.
#pragma once

#include "engine/behaviour.h"
#include "engine/object.h"
#include "engine/ui_graphics.h"

namespace engine {
class CanvasScaler;
}

namespace Lumo {

// Reference 1920 x 1080; matches width (0) when the long/short screen ratio is below 1.7, else
// height (1). Not for the game's portrait canvases.
class CanvasFix : public engine::Behaviour {
 public:
  static float MatchFor(int screenWidth, int screenHeight);
  void Awake() override;
};

// Keeps the node as wide as its label's text.
class FixTextWidth : public engine::Behaviour {
 public:
  void UpdateWidth();
  void Awake() override;
  void Start() override { UpdateWidth(); }

 private:
  engine::Ref<engine::Text> text;
};

}  // namespace Lumo
