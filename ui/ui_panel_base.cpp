/*
 * Runs a panel from setup to destruction. The close button, a click on the mask and a finished
 * fade-out all lead to Close, which either destroys the panel directly or lets its longest close
 * effect do so. m_running drops when closing starts, destroyed_ is set when the node is given up.
 * Callbacks hold a Ref and test it, since buttons, tweens and routines may outlive the panel.
 */
#include "ui/ui_panel_base.h"

#include "engine/canvas.h"
#include "engine/fields.h"
#include "engine/node.h"
#include "engine/registry.h"
#include "engine/ui_graphics.h"
#include "services/game_utility.h"
#include "ui/show_hide_anim.h"
#include "ui/ui_manager.h"
#include "ui/ui_mask.h"

namespace Lumo {

ENGINE_REGISTER_BEHAVIOUR(UIPanelBase, "Lumo.UIPanelBase");

void UIPanelBase::Reflect(engine::Fields& f) {
  f("closeButton", closeButton);
  f("touchEnable", touchEnable);
}

void UIPanelBase::Init(const std::any& /*_param*/) {
  showHideEffects.clear();
  for (UIShowHideBaseAnim* effect : node()->GetBehaviours<UIShowHideBaseAnim>())
    showHideEffects.emplace_back(effect);
  if (engine::Button* btn = closeButton.get()) {
    // An id of 0 means no listener yet. Removing the earlier one keeps a repeated Init from wiring
    // the button twice.
    if (closeClickId_) btn->onClick.Remove(closeClickId_);
    engine::Ref<UIPanelBase> self = this;
    closeClickId_ = btn->onClick.Add([self] {
      if (self) self->Close(true);
    });
  }
}

void UIPanelBase::InitMask(engine::Node* _maskObj, bool _clickDisappear) {
  // Kept in every mask mode, because fading and destroying the panel need it too.
  mask = _maskObj;
  if (!_clickDisappear || !_maskObj) return;
  auto* trigger = _maskObj->GetBehaviour<engine::EventTrigger>();
  if (!trigger) trigger = _maskObj->AddBehaviour<engine::EventTrigger>();
  engine::Ref<UIPanelBase> self = this;
  trigger->Add(engine::EventTrigger::Type::PointerClick, [self](const engine::PointerEvent&) {
    if (self) self->OnClick_Mask();
  });
}

void UIPanelBase::OnClick_Mask() {
  // touchEnable holds back mask clicks only; the close button works regardless.
  if (touchEnable) Close(true);
}

void UIPanelBase::SetMaskColor(engine::Color _color) {
  if (engine::Node* m = mask.get())
    if (auto* image = m->GetBehaviour<engine::UiImage>()) image->SetColor(_color);
}

void UIPanelBase::FadeIn(float _time) {
  FadeInMask(_time);
  engine::CanvasGroup* group = GameUtility::UI::SetAlpha(node(), 0);
  SetTweenAutoDestory(engine::tween::Fade(group, 1.0f, _time));
}

void UIPanelBase::FadeInMask(float _time) {
  if (engine::Node* m = mask.get())
    if (auto* uiMask = m->GetBehaviour<UIMask>()) uiMask->FadeIn(_time);
}

void UIPanelBase::FadeOut(float _time) {
  if (engine::Node* m = mask.get())
    if (auto* uiMask = m->GetBehaviour<UIMask>()) uiMask->FadeOut(_time);
  auto* group = node()->GetBehaviour<engine::CanvasGroup>();
  if (!group) group = node()->AddBehaviour<engine::CanvasGroup>();
  engine::Ref<UIPanelBase> self = this;
  SetTweenAutoDestory(engine::tween::Fade(group, 0.0f, _time).OnComplete([self] {
    // Effects on the node, if there are any, still play after the fade, as this is an animated
    // close.
    if (self) self->Close(true);
  }));
}

namespace {
engine::Routine WaitUntilClosed(engine::Ref<UIPanelBase> panel,
                                std::shared_ptr<PanelCloseWait> wait) {
  // Ends when closing starts, not when it finishes: with a close effect of 1 s, the wait is done
  // well before the close callback runs. A panel destroyed without Close ends it as well, through
  // the null Ref.
  co_await engine::WaitUntil{[panel] { return !panel || !panel->IsRunning(); }};
  wait->done = true;
}
}  // namespace

std::shared_ptr<PanelCloseWait> UIPanelBase::WaitClose() {
  auto wait = std::make_shared<PanelCloseWait>();
  wait->routine = Norvane::RoutineManager::Instance().StartRoutine(WaitUntilClosed(this, wait));
  return wait;
}

void UIPanelBase::Close(bool _anim) {
  if (destroyed_) return;
  // Already closing: its close effects run on; only a close without animation cuts them short.
  if (!m_running && _anim) return;
  m_running = false;
  std::vector<UIShowHideBaseAnim*> effects;
  for (auto& e : showHideEffects)
    if (UIShowHideBaseAnim* p = e.get()) effects.push_back(p);
  if (!_anim || effects.empty()) {
    // This is also the path for Close(false) during a running close animation; the effect's later
    // completion then finds the panel gone or destroyed_ set.
    DestaroyPanel();
    return;
  }
  UIShowHideBaseAnim* longest = effects.front();
  for (UIShowHideBaseAnim* e : effects)
    if (e->durationOut > longest->durationOut) longest = e;
  engine::Ref<UIPanelBase> self = this;
  for (UIShowHideBaseAnim* e : effects) {
    if (e == longest)
      e->CloseWithAnim([self] {
        if (self) self->DestaroyPanel();
      });
    else
      e->CloseWithAnim(nullptr);
  }
}

void UIPanelBase::DestaroyPanel() {
  if (destroyed_) return;
  // Set before anything else happens, so a call that comes back here from the callback returns at
  // once.
  destroyed_ = true;
  m_running = false;
  auto& panels = UIManager::Instance().GetAllPanel();
  auto it = panels.find(panelPath);
  // A panel whose entry was taken over finds a newer one under its path and must leave it
  // registered.
  if (it != panels.end() && it->second.get() == this) panels.erase(it);
  engine::Destroy(node());
  if (engine::Node* m = mask.get()) engine::Destroy(m);
  if (m_closedCallback) {
    // The callback may open another panel; this one is already out of the registry.
    PanelCallback callback = std::move(m_closedCallback);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly.
    m_closedCallback = nullptr;
    callback(Result);
  }
}

}  // namespace Lumo
