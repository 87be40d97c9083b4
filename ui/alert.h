// ui/alert.h: the toast ("CW_Alert"): a short message that removes itself.
//
// Rules:
// - Its timers run in unscaled time, so a paused game still clears its toasts.
// - A toast is removed at a scene switch (its timers belong to the old scene and would never
//   fire, leaving it on the persistent alert canvas for good).
#pragma once

#include <string>

#include "engine/node.h"
#include "engine/object.h"
#include "engine/tween.h"
#include "engine/ui_graphics.h"
#include "engine/ui_widgets.h"
#include "ui/base_behaviour.h"

namespace Lumo {

class Alert : public BaseBehaviour {
 public:
  static constexpr float kMinWidth = 500;
  static constexpr float kMaxScreenShare = 0.56f;  // of the screen width
  static constexpr float kOutSeconds = 0.5f;
  static constexpr const char* kOutAnimation = "AlertAnimationOut";

  // Shows the text, fits the background and closes with animation after `_time` seconds.
  void Init(const std::string& _infoStr, float _time);
  // Without animation the toast goes at once; with it, it plays the out animation and goes
  // 0.5 s later.
  void OnClose(bool _isAnim);

  // The animation state played last ("" before any).
  const std::string& playedAnimation() const { return played_; }
  engine::Node* background() const { return bg.get(); }
  engine::Text* infoText() const { return info.get(); }

  void Awake() override;
  void OnDestroy() override;
  void Reflect(engine::Fields& f) override;

 private:
  void PlayOut();

  engine::Ref<engine::Node> bg;
  engine::Ref<engine::Text> info;
  std::string played_;
  bool closing_ = false;
  int sceneListener_ = 0;
};

}  // namespace Lumo
