/*
 * Lights an object's outline for a limited time: opening and stopping set flags, and Apply pushes
 * them to an outline behaviour on the same node. Opening schedules its own stop, and GameCtrl
 * stops it early when the piece is picked.
 */
#include "board/high_light_obj.h"

#include "engine/node.h"
#include "engine/registry.h"
#include "engine/render.h"

ENGINE_REGISTER_BEHAVIOUR(HighLightObj, "HighLightObj");

void HighLightObj::OpenHighLight() {
  constantColor = {1, 0, 0, 1};
  constantOn = true;
  flashMin = {1, 0, 0, 1};
  flashMax = {1, 1, 0, 1};
  flashingOn = true;
  Apply();
  Invoke([this] { StopHighLight(); }, kLitTime);
}

void HighLightObj::StopHighLight() {
  constantOn = false;
  flashingOn = false;
  Apply();
}

void HighLightObj::Apply() {
  engine::Node* n = node();
  if (!n) return;
  auto* outline = n->GetBehaviour<engine::OutlineHighlight>();
  if (!lit()) {
    if (outline) outline->SetEnabled(false);
    return;
  }
  // Added on first use and later only disabled, so repeated hints reuse it.
  if (!outline) outline = n->AddBehaviour<engine::OutlineHighlight>();
  outline->color = constantColor;
  outline->flashing = flashingOn;
  outline->flashColor = flashMax;
  outline->SetEnabled(true);
}
