/*
 * Configures its node as a persistent camera-mode canvas, reusing a Canvas or CanvasScaler already
 * there and adding whichever is missing.
 */
#include "ui/canvas_manager.h"

#include "engine/canvas.h"
#include "engine/layers.h"
#include "engine/node.h"
#include "engine/rect_transform.h"

namespace Lumo {

void CanvasManager::Awake() {
  engine::Node* n = node();
  n->EnsureRect();
  canvas_ = n->GetBehaviour<engine::Canvas>();
  if (!canvas_) canvas_ = n->AddBehaviour<engine::Canvas>();
  canvas_->SetRenderMode(engine::Canvas::RenderMode::Camera);
  n->SetLayer(5);  // UI
  if (n->name() == "AlertCanvas") canvas_->SetSortingOrder(kAlertSortingOrder);
  auto* scaler = n->GetBehaviour<engine::CanvasScaler>();
  if (!scaler) scaler = n->AddBehaviour<engine::CanvasScaler>();
  scaler->SetReferenceResolution({1080, 2340});
  // 1 matches height alone: a screen 1170 high scales by 1170 / 2340 = 0.5, whatever its width.
  scaler->SetMatchWidthOrHeight(1);
  n->DontDestroyOnLoad();
}

}  // namespace Lumo
