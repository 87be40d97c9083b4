// ui/show_hide_anim.h: show/hide effects placed on a panel's node.
//
// Rules:
// - Enabling an effect plays its show animation; its end calls ShowAnimEnd() of the panel on
//   the same node (when there is one).
// - The end action of CloseWithAnim runs when the close animation ends (a panel passes its
//   DestaroyPanel to the longest effect only).
#pragma once

#include <functional>

#include "engine/tween.h"
#include "ui/base_behaviour.h"

namespace Lumo {

class UIShowHideBaseAnim : public BaseBehaviour {
 public:
  float durationIn = 0.5f;
  float durationOut = 0.3f;

  virtual void ShowWithAnim(std::function<void()> _ac);
  virtual void CloseWithAnim(std::function<void()> _ac);

  void OnEnable() override;
  void Reflect(engine::Fields& f) override;
};

// Scales the node from 0 to 1 with an overshoot when shown and back to 0 when closed.
class UIShowHideWithScale : public UIShowHideBaseAnim {
 public:
  void ShowWithAnim(std::function<void()> _ac) override;
  void CloseWithAnim(std::function<void()> _ac) override;
  void OnDestroy() override;

 private:
  void Play(float from, float to, float duration, engine::Ease ease, std::function<void()> ac);
  engine::Tween twn;
};

}  // namespace Lumo
