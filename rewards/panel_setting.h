// rewards/panel_setting.h: the small settings window of the HUD's gear button: switches for the
// music, the sound effects and vibration, the player id and the app version.
//
// Rules:
// - A framework panel made by Lumo::UIManager::Create("Panel_New/PanelSettingsUI") on each tap;
//   the framework closes it (its close button, with the template's close effect).
// - The switches open showing the stored settings without reporting a change; a tap changes
//   the setting in the audio manager or the vibrator, which store it.
// - The labels are filled once, when the panel opens.
#pragma once

#include <any>

#include "engine/object.h"
#include "ui/button_widgets.h"
#include "ui/ui_panel_base.h"

namespace engine {
class Text;
}

class PanelSettingsUI : public Lumo::UIPanelBase {
 public:
  static constexpr float kMaskFade = 1.0f;  // seconds

  void Init(const std::any& _param) override;
  void Reflect(engine::Fields& f) override;

  void OnMusicValueChanged(bool isOn);
  void OnSoundValueChanged(bool isOn);
  void OnVibrateValueChanged(bool isOn);

 private:
  void __UpdateText();

  engine::Ref<Lumo::SwitchBtn> btnMiusic, btnSound, btnVisrator;
  engine::Ref<engine::Text> TextId, TextVersion;
};
