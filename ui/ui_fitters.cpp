/*
 * Fits UI to its surroundings: a canvas scaler is set once in Awake from the screen's shape, and a
 * node takes its label's preferred width in Start. Text changed later needs another UpdateWidth
 * call.
 */
#include "ui/ui_fitters.h"

#include <algorithm>

#include "engine/canvas.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/registry.h"
#include "services/game_utility.h"

namespace Lumo {

ENGINE_REGISTER_BEHAVIOUR(CanvasFix, "Lumo.CanvasFix");
ENGINE_REGISTER_BEHAVIOUR(FixTextWidth, "Lumo.FixTextWidth");

float CanvasFix::MatchFor(int screenWidth, int screenHeight) {
  float longSide = float(std::max(screenWidth, screenHeight));
  // At least 1, so a zero-sized screen does not divide by zero.
  float shortSide = float(std::max(1, std::min(screenWidth, screenHeight)));
  // 1920 x 1080 gives 1.78 and so 1; 2048 x 1536 gives 1.33 and so 0.
  return longSide / shortSide < 1.7f ? 0.0f : 1.0f;
}

void CanvasFix::Awake() {
  auto* scaler = node()->GetBehaviour<engine::CanvasScaler>();
  if (!scaler) return;
  scaler->SetReferenceResolution({1920, 1080});
  scaler->SetMatchWidthOrHeight(MatchFor(engine::Screen::width(), engine::Screen::height()));
}

void FixTextWidth::Awake() { text = node()->GetBehaviour<engine::Text>(); }

void FixTextWidth::UpdateWidth() {
  if (engine::Text* t = text.get()) GameUtility::UI::SetWidth(node(), t->preferredWidth());
}

}  // namespace Lumo
