/*
 * Plays music and effects through two sources on one persistent node and keeps their volumes and
 * switches in the preference store. Awake claims the live instance and builds the sources; Start
 * then replaces the field defaults with the stored settings. Sounds asked for by name go through
 * FetchClip and on to the clip's own path, and effects are first checked against the switch and
 * the advert depth. ClickAudio ties a button press to this manager.
 */
#include "services/audio_manager.h"

#include <algorithm>

#include "engine/fields.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/prefs.h"
#include "engine/registry.h"
#include "engine/ui_widgets.h"
#include "services/assets_manager.h"

ENGINE_REGISTER_BEHAVIOUR(Lumo::AudioManager, "Lumo.AudioManager");
ENGINE_REGISTER_BEHAVIOUR(Lumo::ClickAudio, "Lumo.ClickAudio");

namespace Lumo {

namespace {
engine::Ref<AudioManager>& Live() {
  static engine::Ref<AudioManager> live;
  return live;
}
}  // namespace

AudioManager* AudioManager::Existing() { return Live().get(); }

AudioManager& AudioManager::Instance() {
  if (AudioManager* live = Existing()) return *live;
  // Relies on Awake running inside AddBehaviour: it sets the live reference that the next line
  // dereferences.
  engine::Node::Create("AudioManager")->AddBehaviour<AudioManager>();
  return *Existing();
}

void AudioManager::Awake() {
  if (Existing()) return;  // a second manager stays inert: no channels, not the instance
  Live() = this;
  node()->DontDestroyOnLoad();
  audioBackground_ = node()->AddBehaviour<engine::AudioSource>();
  audioBackground_->channel = engine::AudioSource::Channel::Music;
  audioDialog_ = node()->AddBehaviour<engine::AudioSource>();
  audioDialog_->playOnEnable = false;
}

void AudioManager::Start() {
  if (Existing() != this) return;
  // A stored 0 marks a first launch. Both branches use the setters, so the values are clamped,
  // stored again and applied to the music source.
  if (engine::Prefs::GetInt(firstLaunchKey) != 0) {
    SetVolumeBGM(engine::Prefs::GetFloat(bgmVolumeKey, kFirstLaunchVolume));
    SetVolumeEffect(engine::Prefs::GetFloat(effectVolumeKey, kFirstLaunchVolume));
  } else {
    engine::Prefs::SetInt(firstLaunchKey, 1);
    SetVolumeBGM(kFirstLaunchVolume);
    SetVolumeEffect(kFirstLaunchVolume);
  }
  // The switches are stored inverted, 0 for on and 1 for off, to match the two switch setters.
  switchEffectAudio = engine::Prefs::GetInt(switchEffectAudioKey) == 0;
  switchBGM = engine::Prefs::GetInt(switchBGMKey) == 0;
  if (audioBackground_) audioBackground_->SetEnabled(switchBGM);
}

void AudioManager::OnDestroy() {
  // An inert second manager must not clear the reference to the live one when it goes away.
  if (Existing() == this) Live() = nullptr;
}

// Takes effect at once on running music; 1.5 is stored as 1. The effect volume below reaches its
// source when the next effect plays.
void AudioManager::SetVolumeBGM(float v) {
  volume_bg = std::clamp(v, 0.0f, 1.0f);
  if (audioBackground_) audioBackground_->SetVolume(volume_bg);
  engine::Prefs::SetFloat(bgmVolumeKey, volume_bg);
}

void AudioManager::SetVolumeEffect(float v) {
  volume_effect = std::clamp(v, 0.0f, 1.0f);
  engine::Prefs::SetFloat(effectVolumeKey, volume_effect);
}

// Gates new effects; one that is already sounding is not stopped.
void AudioManager::SetSwitchEffectAudio(bool on) {
  switchEffectAudio = on;
  engine::Prefs::SetInt(switchEffectAudioKey, on ? 0 : 1);
}

void AudioManager::SetSwitchBGMAudio(bool on) {
  switchBGM = on;
  if (audioBackground_) audioBackground_->SetEnabled(on);
  engine::Prefs::SetInt(switchBGMKey, on ? 0 : 1);
}

engine::AudioClipPtr AudioManager::FetchClip(std::string_view name) {
  std::string path = std::string(AudioConfig::UIAudioBaseFoldPath) + std::string(name);
  engine::AudioClipPtr clip = AssetsManager::Instance().GetAudioClip(ABConfig::AudioBundle, path);
  if (!clip) engine::Log::Error("音效[" + path + "]未找到，请检测");
  return clip;
}

// A one-shot leaves the channel's clip in place, while the other branch replaces it. The volume is
// set at each call because SetVolumeEffect does not touch the source.
void AudioManager::PlayEffect(const engine::AudioClipPtr& clip, bool oneShot) {
  if (!audioDialog_) return;
  audioDialog_->SetVolume(volume_effect);
  if (oneShot) {
    audioDialog_->PlayOneShot(clip);
  } else {
    audioDialog_->SetClip(clip);
    audioDialog_->Play();
  }
}

void AudioManager::Play(std::string_view effectPath) {
  if (!EffectsAllowed() || effectPath.empty()) return;
  if (auto clip = FetchClip(effectPath)) PlayEffect(clip, false);
}

void AudioManager::Play(const engine::AudioClipPtr& clip) {
  if (!EffectsAllowed()) return;
  if (!clip) {
    engine::Log::Error("音效_clip为 null，请检测");
    return;
  }
  PlayEffect(clip, false);
}

void AudioManager::PlayOneShot(std::string_view effectPath) {
  if (!EffectsAllowed() || effectPath.empty()) return;
  if (auto clip = FetchClip(effectPath)) PlayEffect(clip, true);
}

void AudioManager::PlayOneShot(const engine::AudioClipPtr& clip) {
  if (!EffectsAllowed()) return;
  if (!clip) {
    engine::Log::Error("音效_clip为 null，请检测");
    return;
  }
  PlayEffect(clip, true);
}

void AudioManager::PlayBGM(const engine::AudioClipPtr& clip, bool loop) {
  if (!audioBackground_) return;
  audioBackground_->SetClip(clip);
  audioBackground_->loop = loop;
  audioBackground_->SetVolume(volume_bg);
  // With music switched off the clip is still put on the source, so RestartBGM can start it once
  // the switch is on.
  if (switchBGM) audioBackground_->Play();
}

void AudioManager::PlayBGM(std::string_view bgmPath, bool loop) {
  // Asking again for the current track does not start it over. This also holds after StopBGM;
  // RestartBGM plays the same track again.
  if (bgmPath.empty() || bgmPath == lastBGMPath_) return;
  lastBGMPath_ = std::string(bgmPath);
  if (auto clip = FetchClip(bgmPath)) PlayBGM(clip, loop);
}

void AudioManager::PauseBGM() {
  if (audioBackground_) audioBackground_->Pause();
}

void AudioManager::StopBGM() {
  if (audioBackground_) audioBackground_->Stop();
}

void AudioManager::RestartBGM() {
  if (audioBackground_ && switchBGM) audioBackground_->Play();
}

void AudioManager::PushAdvertMute() {
  ++advertMuteDepth_;
  ApplyAdvertMute();
}

void AudioManager::PopAdvertMute() {
  // A negative depth would block effects, which need exactly 0, and the next push would only
  // return to 0 without muting.
  if (advertMuteDepth_ == 0) {
    engine::Log::Warning("[AudioManager] PopAdvertMute without a PushAdvertMute; ignored");
    return;
  }
  --advertMuteDepth_;
  ApplyAdvertMute();
}

// Derived from the depth alone: two pushes give 2, one pop leaves 1 and still mute, the second pop
// gives 0 and sound. Volumes and switches are untouched, so nothing has to be restored.
void AudioManager::ApplyAdvertMute() {
  bool mute = advertMuteDepth_ > 0;
  if (audioBackground_) audioBackground_->SetMute(mute);
  if (audioDialog_) audioDialog_->SetMute(mute);
}

// --- ClickAudio --------------------------------------------------------------------------------

void ClickAudio::Reflect(engine::Fields& f) {
  // The field passes through an int so that a loaded value can be checked: 1 becomes Close, and
  // anything else, such as 7, becomes Click.
  int t = static_cast<int>(type);
  f("type", t);
  type = t == 1 ? ClickType::Close : ClickType::Click;
}

void ClickAudio::Awake() {
  btn = node()->GetBehaviour<engine::Button>();
  if (!btn) return;
  // The manager is looked up at the press, not here, so the listener holds no pointer to it.
  listener_ = btn->onClick.Add([] { AudioManager::Instance().Play(AudioConfig::click); });
}

void ClickAudio::OnDestroy() {
  if (btn && listener_) btn->onClick.Remove(listener_);
}

}  // namespace Lumo
