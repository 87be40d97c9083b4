// ui/button_widgets.h: a button that turns grey when disabled, and a switch made of two buttons.
#pragma once

#include <functional>

#include "engine/behaviour.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "engine/ui_widgets.h"

namespace Lumo {

// Disabled: the grey material "Materials/GrayTexture" (loaded with the button on first use) on
// the button's image and on the images of its direct children (grandchildren keep theirs).
// Enabled: those materials removed. The image colour becomes opaque white either way. Without
// the material, disabling warns "garyMaterial is null" and leaves the images as they are.
class GrayButton : public engine::Behaviour {
 public:
  bool interactable() { return GetBtn() ? curInteractable : false; }
  void SetInteractable(bool value);
  void AddClickListener(std::function<void()> _callback);
  // The node's button; found on first use.
  engine::Button* GetBtn();

  void Awake() override { GetBtn(); }

 private:
  bool curInteractable = true;
  engine::Ref<engine::Button> btn;
  engine::TemplatePtr garyMaterial;
  bool looked_ = false;
};

// Two buttons, one shown at a time: clicking the on-button turns the switch off (and reports
// false), clicking the off-button turns it on (and reports true). Setting isOn reports nothing.
class SwitchBtn : public engine::Behaviour {
 public:
  bool isOn() const { return isOnValue; }
  void SetIsOn(bool value) { SetStatus(value); }
  void OnValueChanged(std::function<void(bool)> _onValueChangedCannback) {
    onValueChangedCannback = std::move(_onValueChangedCannback);
  }

  void Awake() override;
  void Reflect(engine::Fields& f) override;

 private:
  void SetStatus(bool value);
  void OnBtnOn();
  void OnBtnOff();

  engine::Ref<engine::Button> onBtn;
  engine::Ref<engine::Button> offBtn;
  bool isOnValue = true;
  std::function<void(bool)> onValueChangedCannback;
};

}  // namespace Lumo
