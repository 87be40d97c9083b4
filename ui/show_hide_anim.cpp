/*
 * Plays show and close effects on a panel's node and calls an action at their end. Enabling starts
 * the show effect, whose end notifies the panel. The base class has no motion and runs the action
 * at once; the scale version hands it to a tween.
 */
#include "ui/show_hide_anim.h"

#include "engine/fields.h"
#include "engine/node.h"
#include "engine/registry.h"
#include "ui/ui_panel_base.h"

namespace Lumo {

ENGINE_REGISTER_BEHAVIOUR(UIShowHideWithScale, "Lumo.UIShowHideWithScale");

void UIShowHideBaseAnim::ShowWithAnim(std::function<void()> _ac) {
  if (_ac) _ac();
}

void UIShowHideBaseAnim::CloseWithAnim(std::function<void()> _ac) {
  if (_ac) _ac();
}

void UIShowHideBaseAnim::OnEnable() {
  engine::Ref<engine::Node> self = node();
  ShowWithAnim([self] {
    if (!self) return;
    // The panel is looked up when the animation ends, not when it starts.
    if (auto* panel = self->GetBehaviour<UIPanelBase>()) panel->ShowAnimEnd();
  });
}

void UIShowHideBaseAnim::Reflect(engine::Fields& f) {
  f("durationIn", durationIn);
  f("durationOut", durationOut);
}

void UIShowHideWithScale::Play(float from, float to, float duration, engine::Ease ease,
                               std::function<void()> ac) {
  // The start is fixed, so closing halfway through the show first jumps to full size.
  node()->SetLocalScale({from, from, from});
  // Stops the running animation so two tweens do not fight over the scale; its end action is not
  // run.
  twn.Kill(false);
  twn = engine::tween::Scale(node(), engine::Vec3{to, to, to}, duration).SetEase(ease);
  if (ac) twn.OnComplete(std::move(ac));
  SetTweenAutoDestory(twn);
}

void UIShowHideWithScale::ShowWithAnim(std::function<void()> _ac) {
  Play(0, 1, durationIn, engine::Ease::OutBack, std::move(_ac));
}

void UIShowHideWithScale::CloseWithAnim(std::function<void()> _ac) {
  Play(1, 0, durationOut, engine::Ease::InBack, std::move(_ac));
}

void UIShowHideWithScale::OnDestroy() {
  twn.Kill(false);
  UIShowHideBaseAnim::OnDestroy();
}

}  // namespace Lumo
