/*
 * Shows a toast sized to its text and takes it away again. Init fits the background and starts a
 * timer that calls OnClose(true), which plays the out animation and starts a second timer to
 * destroy the node. The listener added in Awake cuts this short by destroying the node when a
 * scene unloads. Each of these callbacks holds a Ref and tests it, since the node may go before it
 * runs.
 */
#include "ui/alert.h"

#include <algorithm>

#include "engine/canvas.h"
#include "engine/fields.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/ui_graphics.h"
#include "services/game_utility.h"

namespace Lumo {

ENGINE_REGISTER_BEHAVIOUR(Alert, "Lumo.Alert");

void Alert::Reflect(engine::Fields& f) {
  f("bg", bg);
  f("info", info);
}

void Alert::Awake() {
  engine::Ref<engine::Node> self = node();
  sceneListener_ = engine::SceneManager::AddUnloadedListener([self](const std::string&) {
    if (self) engine::Destroy(self.get());
  });
}

void Alert::OnDestroy() {
  if (sceneListener_) engine::SceneManager::RemoveListener(sceneListener_);
  sceneListener_ = 0;
  BaseBehaviour::OnDestroy();
}

void Alert::Init(const std::string& _infoStr, float _time) {
  float width = kMinWidth;
  if (engine::Text* text = info.get()) {
    text->SetText(_infoStr);
    width = text->preferredWidth();
  }
  // The share of the screen is taken in canvas units, the unit of the text's width.
  engine::Canvas* canvas = node()->GetBehaviourInParent<engine::Canvas>();
  float scale = canvas && canvas->rootCanvas() ? canvas->rootCanvas()->scaleFactor() : 1.0f;
  // With a 1920 pixel screen and a scale factor of 1.5 the limit is 0.56 * 1920 / 1.5 = 716.8
  // units. The minimum is tested first, so a short text gets 500 even where the limit is lower.
  float limit = kMaxScreenShare * float(engine::Screen::width()) / (scale > 0 ? scale : 1.0f);
  if (width < kMinWidth)
    width = kMinWidth;
  else if (width > limit)
    width = limit;
  GameUtility::UI::SetWidth(bg.get(), width);

  engine::Ref<Alert> self = this;
  StartOnceTimer(
      [self](ITimer&) {
        if (self) self->OnClose(true);
      },
      _time)
      ->SetUnscaled(true);
}

void Alert::OnClose(bool _isAnim) {
  if (!_isAnim) {
    engine::Destroy(node());
    return;
  }
  // Keeps a second animated close from restarting the tweens and the timer. The close without
  // animation returns above this, so it still works during the out animation.
  if (closing_) return;
  closing_ = true;
  PlayOut();
  engine::Ref<Alert> self = this;
  StartOnceTimer(
      [self](ITimer&) {
        if (self) engine::Destroy(self->node());
      },
      kOutSeconds)
      ->SetUnscaled(true);
}

// The out animation: the toast rises a little and fades away.
void Alert::PlayOut() {
  played_ = kOutAnimation;
  engine::Node* n = node();
  auto* group = n->GetBehaviour<engine::CanvasGroup>();
  if (!group) group = n->AddBehaviour<engine::CanvasGroup>();
  SetTweenAutoDestory(engine::tween::Fade(group, 0.0f, kOutSeconds).SetUnscaled());
  engine::Vec3 p = n->localPosition();
  SetTweenAutoDestory(engine::tween::LocalMove(n, {p.x, p.y + 80, p.z}, kOutSeconds).SetUnscaled());
}

}  // namespace Lumo
