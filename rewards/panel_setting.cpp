/*
 * Links three switches to the stored music, sound and vibration settings and fills two labels.
 * Reflect binds the switches, while Init looks up the labels by path, registers the handlers and
 * then puts each switch in its stored state. Later changes go through the handlers straight to the
 * audio manager or the vibrator; the panel keeps no copy of them.
 */
#include "rewards/panel_setting.h"

#include <string>

#include "engine/device.h"
#include "engine/fields.h"
#include "engine/node.h"
#include "engine/registry.h"
#include "engine/ui_graphics.h"
#include "services/visrator.h"
#include "shell/gi.h"

ENGINE_REGISTER_BEHAVIOUR(PanelSettingsUI, "PanelSettingsUI");

void PanelSettingsUI::Reflect(engine::Fields& f) {
  UIPanelBase::Reflect(f);
  f("btnMiusic", btnMiusic);
  f("btnSound", btnSound);
  f("btnVisrator", btnVisrator);
}

void PanelSettingsUI::Init(const std::any& _param) {
  UIPanelBase::Init(_param);
  FadeInMask(kMaskFade);
  auto label = [this](const char* path) -> engine::Ref<engine::Text> {
    engine::Node* n = node()->Find(path);
    return n ? n->GetBehaviour<engine::Text>() : nullptr;
  };
  TextId = label("imgBg/text_id");
  TextVersion = label("imgBg/text_version");
  engine::Ref<PanelSettingsUI> self = this;
  // Builds a handler from a member pointer, so the three switches share one guard: self is tested
  // at call time, and a report that arrives after the panel is gone is dropped.
  auto hook = [self](void (PanelSettingsUI::*changed)(bool)) {
    return [self, changed](bool isOn) {
      if (self) (self.get()->*changed)(isOn);
    };
  };
  Lumo::IAudioManager& audio = GI::AudioMgr();
  if (btnMiusic) {
    btnMiusic->OnValueChanged(hook(&PanelSettingsUI::OnMusicValueChanged));
    btnMiusic->SetIsOn(audio.SwitchBGMAudio());
  }
  if (btnSound) {
    btnSound->OnValueChanged(hook(&PanelSettingsUI::OnSoundValueChanged));
    btnSound->SetIsOn(audio.SwitchEffectAudio());
  }
  if (btnVisrator) {
    btnVisrator->OnValueChanged(hook(&PanelSettingsUI::OnVibrateValueChanged));
    btnVisrator->SetIsOn(Lumo::Visrator::Instance().IsOn());
  }
  __UpdateText();
}

void PanelSettingsUI::__UpdateText() {
  if (TextVersion) TextVersion->SetText("Version:" + engine::Device::appVersion());
  // Without prefs the label reads ID:0.
  const auto& prefs = GI::Data().prefs;
  if (TextId) TextId->SetText("ID:" + std::to_string(prefs ? prefs->uid : 0));
}

void PanelSettingsUI::OnMusicValueChanged(bool isOn) { GI::AudioMgr().SetSwitchBGMAudio(isOn); }

void PanelSettingsUI::OnSoundValueChanged(bool isOn) { GI::AudioMgr().SetSwitchEffectAudio(isOn); }

void PanelSettingsUI::OnVibrateValueChanged(bool isOn) { Lumo::Visrator::Instance().SetIsOn(isOn); }
