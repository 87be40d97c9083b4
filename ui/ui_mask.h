// ui/ui_mask.h: the dimming mask behind a panel (template "FrameworkPrefabs/UIMask").
// Its fades are killed without completing when the mask is destroyed.
#pragma once

#include <vector>

#include "engine/behaviour.h"
#include "engine/tween.h"

namespace Lumo {

class UIMask : public engine::Behaviour {
 public:
  // From transparent to opaque over `time` seconds.
  void FadeIn(float time);
  // From its current alpha to transparent over `time` seconds.
  void FadeOut(float time);
  void OnDestroy() override;

 private:
  std::vector<engine::Tween> tweeners;
};

}  // namespace Lumo
