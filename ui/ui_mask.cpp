/*
 * Fades the node's canvas group and keeps the tween handles, so that destroying the mask can stop
 * them. Each fade first discards finished handles, which keeps the list short over repeated use.
 */
#include "ui/ui_mask.h"

#include <algorithm>

#include "engine/canvas.h"
#include "engine/node.h"
#include "engine/registry.h"
#include "services/game_utility.h"

namespace Lumo {

ENGINE_REGISTER_BEHAVIOUR(UIMask, "Lumo.UIMask");

void UIMask::FadeIn(float time) {
  std::erase_if(tweeners, [](const engine::Tween& t) { return !t.IsActive(); });
  engine::CanvasGroup* group = GameUtility::UI::SetAlpha(node(), 0);
  tweeners.push_back(engine::tween::Fade(group, 1.0f, time));
}

void UIMask::FadeOut(float time) {
  std::erase_if(tweeners, [](const engine::Tween& t) { return !t.IsActive(); });
  auto* group = node()->GetBehaviour<engine::CanvasGroup>();
  // Alpha is held by the canvas group, so a node without one gets it here.
  if (!group) group = node()->AddBehaviour<engine::CanvasGroup>();
  tweeners.push_back(engine::tween::Fade(group, 0.0f, time));
}

void UIMask::OnDestroy() {
  for (auto& t : tweeners) t.Kill(false);
  tweeners.clear();
}

}  // namespace Lumo
