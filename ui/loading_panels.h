// ui/loading_panels.h: the blocking loading overlay ("CW_LoadingPanel") and the start-up
// loading screen of the loader scene.
//
// Start-up screen: the bar starts empty; before its first frame it waits 0.2..0.6 s, then
// fills in random steps (first 0.1..0.2, then 0.2..0.3 each, each tweened over 0.3..0.8 s)
// and, once full, tweens the last 0.1 s and switches to "GameScene". The text shows the
// integer percent of the fill.
#pragma once

#include <functional>

#include "engine/node.h"
#include "engine/object.h"
#include "engine/ui_graphics.h"
#include "engine/ui_widgets.h"
#include "ui/base_behaviour.h"

namespace Lumo {

class CWLoadingPanel : public BaseBehaviour {
 public:
  static constexpr float kSpinDegreesPerSecond = 270;
  void SetTip(const std::string& /*_tip*/) {}  // the overlay shows no text
  void Update() override;                      // turns the spinner, in unscaled time
  void Reflect(engine::Fields& f) override;

 private:
  engine::Ref<engine::Node> spinner;
};

class LoadingPanel : public BaseBehaviour {
 public:
  // Run before the first frame besides the progress and the music (the game shows its banner
  // here: the ad service lives above this library).
  static void SetStartHook(std::function<void()> hook);

  float progress() const { return curProgress; }
  void DealyCallProgress(float step);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void Reflect(engine::Fields& f) override;

 private:
  engine::Ref<engine::UiImage> _proSlider;
  engine::Ref<engine::Text> txtLoad;
  float curProgress = 0;
};

// The start-up screen's life: the title card bobs and sways, its middle icon breathes, and the
// sparkles (the children of `sparkles`) twinkle in turn. Unscaled time; it owns no game state.
class LoadingMotion : public BaseBehaviour {
 public:
  float bobHeight = 18;    // canvas units
  float bobPeriod = 1.8f;  // seconds
  float swayDegrees = 1.5f;

  void Awake() override;
  void Update() override;
  void Reflect(engine::Fields& f) override;

 private:
  engine::Ref<engine::Node> card;
  engine::Ref<engine::Node> icon;
  engine::Ref<engine::Node> sparkles;
  engine::Vec2 cardHome{};
  float clock = 0;
};

// A full-screen veil in the colour of the loading screen that the game scene opens with: it
// fades out over `duration` (unscaled), taking the hard cut out of the switch, and then goes.
class ScreenFade : public BaseBehaviour {
 public:
  float duration = 0.45f;

  void Start() override;
  void Reflect(engine::Fields& f) override;
};

}  // namespace Lumo
