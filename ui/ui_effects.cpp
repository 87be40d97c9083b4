/*
 * Drives two small UI animations by tween callbacks. The light effect is a loop: Start measures
 * the parent and begins a sweep, the sweep's completion puts the light back and starts a timer,
 * and the timer begins the next sweep. The tip restarts its rise whenever it is enabled and hands
 * its node to the pool at the end. Callbacks hold a Ref and test it, because the object may be
 * gone when they run.
 */
#include "ui/ui_effects.h"

#include <cmath>

#include "engine/canvas.h"
#include "engine/fields.h"
#include "engine/node.h"
#include "engine/pool.h"
#include "engine/registry.h"
#include "services/game_utility.h"

namespace Lumo {

ENGINE_REGISTER_BEHAVIOUR(MoveLightEffect, "Lumo.MoveLightEffect");
ENGINE_REGISTER_BEHAVIOUR(UITipCol, "Lumo.UITipCol");

// --- MoveLightEffect --------------------------------------------------------------------------

void MoveLightEffect::Reflect(engine::Fields& f) {
  f("moveTarget", moveTarget);
  f("moveSpeed", moveSpeed);
  f("delayTime", delayTime);
}

void MoveLightEffect::Start() {
  engine::Node* light = moveTarget.get();
  if (!light) return;
  engine::ui::ForceLayout();  // the parent's width must be laid out before the first frame
  maskWidth = GameUtility::UI::GetWidth(light->parent());
  PlaceAtStart();
  Sweep();
}

void MoveLightEffect::PlaceAtStart() {
  engine::Node* light = moveTarget.get();
  if (!light) return;
  // The 100 units keep the light beyond the edge at both ends: a parent 400 wide gives a sweep
  // from x = -300 to x = 300.
  light->SetLocalPosition({-maskWidth / 2 - 100, light->localPosition().y, 0});
}

void MoveLightEffect::Sweep() {
  engine::Node* light = moveTarget.get();
  if (!light) return;
  engine::Ref<MoveLightEffect> self = this;
  moveTwnner =
      engine::tween::LocalMove(light, {maskWidth / 2 + 100, light->localPosition().y, 0}, moveSpeed)
          .SetEase(engine::Ease::Linear)
          .OnComplete([self] {
            if (!self) return;
            self->moveTwnner = {};
            self->PlaceAtStart();
            self->pauseTimer = self->StartOnceTimer(
                [self](ITimer&) {
                  if (self) self->Sweep();
                },
                self->delayTime);
          });
}

// Works in either phase: killing the tween without completing it keeps OnComplete from starting
// another wait, and killing the timer ends a wait already begun.
void MoveLightEffect::StopAnim() {
  if (engine::Node* light = moveTarget.get()) light->SetActive(false);
  moveTwnner.Kill(false);
  if (pauseTimer) pauseTimer->Kill();  // stopped while waiting: no next sweep
  pauseTimer.reset();
}

void MoveLightEffect::OnDestroy() {
  BaseBehaviour::OnDestroy();
  moveTwnner.Kill(false);
}

// --- UITipCol ---------------------------------------------------------------------------------

const std::vector<std::string>& TipList() {
  // Callers pass positions in this list, so inserting or reordering a text changes what existing
  // indexes show.
  static const std::vector<std::string> tips = {
      "次数不足！",   "钻石不足！", "回答错误",     "解锁新激光！",   "获得金币",  "获得十倍金币",
      "获得双倍奖励", "正在进行中", "请先选择数字", "未达到提现条件", "寻宝次数+1"};
  return tips;
}

void UITipCol::OnEnable() {
  engine::Node* n = node();
  engine::Node* label = n->GetChild(1);
  // Looked up at each enable from the second child. Without a label txt is null and TxtString does
  // nothing; the text can be set only after this has run.
  txt = label ? label->GetBehaviour<engine::Text>() : nullptr;
  // A reused node still stands where its last rise ended, at y = -100.
  n->SetLocalPosition({0, -400, 0});
  engine::Ref<engine::Node> self = n;
  // Circular-out easing, driven by hand: the tween package has no circular curve.
  engine::Tween::Custom(
      n, 1.0f, [] {},
      [self](float t) {
        if (!self) return;
        // t runs evenly from 0 to 1, as the tween itself is linear. At t = 0.5 eased is about
        // 0.866 and y about -140, so most of the rise falls in the first half.
        float eased = std::sqrt(1 - (t - 1) * (t - 1));
        self->SetLocalPosition({0, -400 + 300 * eased, 0});
      })
      .SetEase(engine::Ease::Linear)
      .SetUnscaled()
      .OnComplete([self] {
        if (self) engine::Pools::Get(kPoolName).Despawn(self.get());
      });
}

void UITipCol::TxtString(const std::string& info) {
  if (engine::Text* t = txt.get()) t->SetText(info);
}

void UITipCol::TxtId(int index) {
  const auto& tips = TipList();
  if (index < 0 || size_t(index) >= tips.size())
    throw std::out_of_range("UITipCol.TxtId: no tip " + std::to_string(index));
  TxtString(tips[size_t(index)]);
}

}  // namespace Lumo
