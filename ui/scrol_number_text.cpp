/*
 * Rolls a displayed integer towards a target with a repeating timer. ScrolToNumber works out a
 * fixed step and interval, Tick applies the step, and ShowNumber writes the value to whichever
 * labels exist. A new call continues from the number now shown, unless the two-argument form sets
 * another start.
 */
#include "ui/scrol_number_text.h"

#include <string>

#include "engine/fields.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/registry.h"

namespace Lumo {

ENGINE_REGISTER_BEHAVIOUR(ScrolNumberText, "Lumo.ScrolNumberText");

void ScrolNumberText::Reflect(engine::Fields& f) {
  f("ShowTime", ShowTime);
  f("AddTimes", AddTimes);
  f("m_ScrollText", m_ScrollText);
  f("m_TmpScrollText", m_TmpScrollText);
}

void ScrolNumberText::Awake() {
  // Our labels are one kind: a plain one, and a rich-text one when the template names it.
  if (!m_ScrollText) m_ScrollText = node()->GetBehaviour<engine::Text>();
  if (!m_ScrollText && !m_TmpScrollText)
    engine::Log::Error("ScrolNumberText on " + node()->name() +
                       ": needs a plain or a rich text label");
}

void ScrolNumberText::ScrolToNumber(int32_t targetNum) {
  // The old timer must go first, or two timers would move the same number.
  if (m_ScrollTimer) m_ScrollTimer->Kill();
  m_ScrollTimer.reset();
  m_TargetNum = targetNum;
  if (targetNum == m_CurrentNum) {  // also mid-roll: the number stops where it is
    ShowNumber();
    return;
  }
  int steps = AddTimes > 0 ? AddTimes : 1;
  // 64-bit, because the difference of two int32 values can overflow: from -2000000000 to
  // 2000000000 is 4000000000.
  int64_t diff = int64_t(targetNum) - int64_t(m_CurrentNum);
  int64_t step = diff / steps;
  // Division truncates to 0 for short distances. From 0 to 10 in 30 steps the step becomes 1, so
  // the roll takes ten ticks rather than 30.
  if (step == 0) step = diff > 0 ? 1 : -1;
  engine::Ref<ScrolNumberText> self = this;
  int32_t s = static_cast<int32_t>(step);
  m_ScrollTimer = TimerManager::Instance().StartTimer(
      [self, s](ITimer&) {
        if (self) self->Tick(s);
      },
      ShowTime / float(steps));
}

void ScrolNumberText::ScrolToNumber(int32_t formNum, int32_t toNum) {
  m_CurrentNum = formNum;
  ShowNumber();
  ScrolToNumber(toNum);
}

void ScrolNumberText::Tick(int32_t step) {
  int64_t next = int64_t(m_CurrentNum) + step;
  // Only going beyond the target ends the roll. From 0 to 100 with step 3, tick 33 shows 99 and
  // tick 34 would give 102, so it shows 100 and stops. When a tick lands exactly on the target,
  // the timer lives for one more.
  bool passed = step > 0 ? next > m_TargetNum : next < m_TargetNum;
  if (passed) {
    m_CurrentNum = m_TargetNum;
    ShowNumber();
    if (m_ScrollTimer) m_ScrollTimer->Kill();
    m_ScrollTimer.reset();
    return;
  }
  m_CurrentNum = static_cast<int32_t>(next);
  ShowNumber();
}

void ScrolNumberText::ShowNumber() {
  std::string s = std::to_string(m_CurrentNum);
  if (engine::Text* t = m_ScrollText.get()) t->SetText(s);
  if (engine::Text* t = m_TmpScrollText.get()) t->SetText(s);
}

// The timer comes straight from TimerManager, so nothing else here kills it with the label.
void ScrolNumberText::OnDestroy() {
  if (m_ScrollTimer) m_ScrollTimer->Kill();
  m_ScrollTimer.reset();
}

}  // namespace Lumo
