// ui/scrol_number_text.h: a number label that counts to a target in AddTimes steps over
// ShowTime seconds (integer steps, at least 1 in the direction of the target; the last step is
// clamped to the target). AddTimes of 0 or less counts as 1.
#pragma once

#include <cstdint>

#include "engine/behaviour.h"
#include "engine/object.h"
#include "engine/ui_graphics.h"
#include "ui/timer.h"

namespace Lumo {

class ScrolNumberText : public engine::Behaviour {
 public:
  float ShowTime = 1;
  int AddTimes = 30;

  void ScrolToNumber(int32_t targetNum);
  void ScrolToNumber(int32_t formNum, int32_t toNum);
  int32_t currentNumber() const { return m_CurrentNum; }
  bool rolling() const { return m_ScrollTimer && m_ScrollTimer->IsAlive(); }

  void Awake() override;
  void OnDestroy() override;
  void Reflect(engine::Fields& f) override;

 private:
  void Tick(int32_t step);
  void ShowNumber();

  engine::Ref<engine::Text> m_ScrollText;
  engine::Ref<engine::Text> m_TmpScrollText;
  int32_t m_TargetNum = 0;
  int32_t m_CurrentNum = 0;
  TimerPtr m_ScrollTimer;
};

}  // namespace Lumo
