// ui/ui_effects.h: a light sweeping across a panel, and the floating tip of the "UIPool" pool.
#pragma once

#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/tween.h"
#include "engine/ui_graphics.h"
#include "ui/base_behaviour.h"

namespace Lumo {

// Sweeps `moveTarget` from 100 units left of its parent's rect to 100 units right of it over
// moveSpeed seconds, waits delayTime seconds, and again, until StopAnim.
class MoveLightEffect : public BaseBehaviour {
 public:
  float moveSpeed = 1.5f;
  float delayTime = 1;

  void StopAnim();
  bool sweeping() const { return moveTwnner.IsActive(); }

  void Start() override;
  void OnDestroy() override;
  void Reflect(engine::Fields& f) override;

 private:
  void Sweep();
  void PlaceAtStart();

  engine::Ref<engine::Node> moveTarget;
  float maskWidth = 0;
  engine::Tween moveTwnner;
  TimerPtr pauseTimer;  // the wait between two sweeps
};

// The game's short tip texts, by index.
const std::vector<std::string>& TipList();

// Each time it is taken from the pool: starts at (0, -400), rises 300 units in 1 s of unscaled
// time with circular-out easing, then goes back to the pool "UIPool".
class UITipCol : public engine::Behaviour {
 public:
  static constexpr const char* kPoolName = "UIPool";
  // Entry `index` of TipList(); std::out_of_range outside it.
  void TxtId(int index);
  void TxtString(const std::string& info);

  void OnEnable() override;

 private:
  engine::Ref<engine::Text> txt;
};

}  // namespace Lumo
