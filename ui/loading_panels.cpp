/*
 * Drives the loading visuals: a spinner, a progress bar that leads into the game scene, decorative
 * motion and a fading veil. The bar does not measure real work: Start schedules the first
 * DealyCallProgress, and each fill tween's end calls it again until the total reaches 1 and the
 * scene is loaded. Update only reads the bar's current fill for the text. The motion and the veil
 * run on unscaled time, so a changed time scale does not affect them.
 */
#include "ui/loading_panels.h"

#include <cmath>
#include <string>

#include "engine/fields.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/random.h"
#include "engine/rect_transform.h"
#include "engine/registry.h"
#include "engine/time.h"
#include "engine/tween.h"
#include "engine/ui_graphics.h"
#include "framework/scene_controller.h"
#include "framework/uniform_scene.h"
#include "services/audio_manager.h"
#include "ui/alert_manager.h"

namespace Lumo {

ENGINE_REGISTER_BEHAVIOUR(CWLoadingPanel, "Lumo.CWLoadingPanel");
ENGINE_REGISTER_BEHAVIOUR(LoadingPanel, "Lumo.LoadingPanel");
ENGINE_REGISTER_BEHAVIOUR(LoadingMotion, "Lumo.LoadingMotion");
ENGINE_REGISTER_BEHAVIOUR(ScreenFade, "Lumo.ScreenFade");

namespace {
// A function-local static is built on first use, so the hook can be set from other static
// initialisers whatever their order.
std::function<void()>& StartHook() {
  static std::function<void()> hook;
  return hook;
}
}  // namespace

void CWLoadingPanel::Reflect(engine::Fields& f) { f("spinner", spinner); }

void CWLoadingPanel::Update() {
  AlertManager::Instance().CarryTimeOutAcrossScenes();
  if (engine::Node* s = spinner.get())
    s->Rotate({0, 0, -kSpinDegreesPerSecond * engine::Time::unscaledDeltaTime()});
}

void LoadingPanel::SetStartHook(std::function<void()> hook) { StartHook() = std::move(hook); }

void LoadingPanel::Reflect(engine::Fields& f) {
  f("_proSlider", _proSlider);
  f("txtLoad", txtLoad);
}

void LoadingPanel::Awake() {
  if (engine::UiImage* bar = _proSlider.get()) bar->SetFillAmount(0);
}

void LoadingPanel::Start() {
  float delay = engine::Random::Range(0.2f, 0.6f);
  float step = engine::Random::Range(0.1f, 0.2f);
  engine::Ref<LoadingPanel> self = this;
  StartOnceTimer(
      [self, step](ITimer&) {
        if (self) self->DealyCallProgress(step);
      },
      delay);
  AudioManager::Instance().PlayBGM(AudioConfig::BGM, true);
  if (StartHook()) StartHook()();
}

// Adds one step and tweens the bar to the new total. With steps 0.15, 0.25, 0.25, 0.25, 0.25 the
// totals are 0.15, 0.40, 0.65, 0.90 and 1.15; the fifth is clamped to 1 and takes the final
// branch. Without a bar the chain ends here and no scene is loaded.
void LoadingPanel::DealyCallProgress(float step) {
  engine::UiImage* bar = _proSlider.get();
  if (!bar) return;
  curProgress += step;
  engine::Ref<LoadingPanel> self = this;
  if (curProgress >= 1) {
    curProgress = 1;
    // Registered for killing with the panel, so a panel destroyed during this last tween does not
    // switch the scene.
    SetTweenAutoDestory(engine::tween::Fill(bar, 1.0f, 0.1f).OnComplete([] {
      Norvane::SceneController::Instance().LoadScene<Norvane::GameScene>();
    }));
    return;
  }
  float duration = engine::Random::Range(0.3f, 0.8f);
  float next = engine::Random::Range(0.2f, 0.3f);
  engine::tween::Fill(bar, curProgress, duration).OnComplete([self, next] {
    if (self) self->DealyCallProgress(next);
  });
}

void LoadingPanel::Update() {
  engine::UiImage* bar = _proSlider.get();
  if (!bar) return;
  // The cast truncates: a fill of 0.999 shows 99%, and 100% waits for a full bar.
  if (engine::Text* text = txtLoad.get())
    text->SetText(std::to_string(static_cast<int>(bar->fillAmount() * 100)) + "%");
}

void LoadingPanel::OnDestroy() {
  BaseBehaviour::OnDestroy();
  StopAllRoutines();
}

void LoadingMotion::Reflect(engine::Fields& f) {
  f("card", card);
  f("icon", icon);
  f("sparkles", sparkles);
  f("bobHeight", bobHeight);
  f("bobPeriod", bobPeriod);
  f("swayDegrees", swayDegrees);
}

void LoadingMotion::Awake() {
  // The bob is an offset from this stored position, so it does not drift over time.
  if (engine::Node* c = card.get())
    if (engine::RectTransform* r = c->rect()) cardHome = r->anchoredPosition;
}

void LoadingMotion::Update() {
  clock += engine::Time::unscaledDeltaTime();
  // The lower bound keeps a period of zero or less from dividing by zero or running backwards.
  // With 1.8 s, a clock of 0.45 gives a phase of pi/2, the top of the bob.
  const float phase = 2 * 3.14159265f * clock / std::max(bobPeriod, 0.1f);
  if (engine::Node* c = card.get()) {
    if (engine::RectTransform* r = c->rect())
      r->SetAnchoredPosition({cardHome.x, cardHome.y + bobHeight * std::sin(phase)});
    // Half the phase makes one sway last two bobs, 3.6 s at the default period.
    c->SetLocalRotation(engine::Quat::Euler(0, 0, swayDegrees * std::sin(phase * 0.5f)));
  }
  if (engine::Node* i = icon.get()) {
    // Scale runs between 0.92 and 1.08, twice per bob.
    float s = 1 + 0.08f * std::sin(phase * 2);
    i->SetLocalScale({s, s, 1});
  }
  if (engine::Node* group = sparkles.get()) {
    const int n = group->childCount();
    for (int k = 0; k < n; ++k) {
      // Each sparkle flashes for a third of a cycle, the next one a little later.
      float t = std::fmod(clock * 0.9f + float(k) / float(n), 1.0f);
      // Half a sine wave: size 0 at t = 0, full at 0.175, back to 0 at 0.35, then hidden for the
      // rest of the cycle.
      float size = t < 0.35f ? std::sin(t / 0.35f * 3.14159265f) : 0;
      engine::Node* sparkle = group->GetChild(k);
      sparkle->SetLocalScale({size, size, 1});
      sparkle->SetLocalRotation(engine::Quat::Euler(0, 0, 90 * t));
    }
  }
}

void ScreenFade::Reflect(engine::Fields& f) { f("duration", duration); }

void ScreenFade::Start() {
  engine::Node* veil = node();
  auto* graphic = veil->GetBehaviour<engine::Graphic>();
  if (!graphic) {
    // With nothing to fade, the veil goes at once instead of staying over the scene.
    engine::Destroy(veil);
    return;
  }
  engine::Ref<engine::Node> ref = veil;
  SetTweenAutoDestory(engine::tween::Fade(graphic, 0.0f, duration).SetUnscaled().OnComplete([ref] {
    if (ref) engine::Destroy(ref.get());
  }));
}

}  // namespace Lumo
