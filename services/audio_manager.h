// services/audio_manager.h: the game's music and sound effects.
//
//   GI::AudioMgr().PlayOneShot(Lumo::AudioConfig::heCheng);
//   GI::AudioMgr().PlayBGM(Lumo::AudioConfig::BGM, true);
//   GI::AudioMgr().PushAdvertMute();  ... advert ...  GI::AudioMgr().PopAdvertMute();
//
// Rules:
// - One persistent behaviour on the node "AudioManager" (the loader makes it) owns two sources:
//   the music channel and the effect channel. Instance() answers the first manager that woke;
//   without one it makes the node (tests and tools that start no loader).
// - Sounds are clips of the bundle "audio" under "Assets/Audio/", asked for by file name. A
//   missing one logs "音效[<path>]未找到，请检测" and plays nothing.
// - The switches and volumes live in the preference store ("switchBGMKey", "SwitchEffectAudioKey"
//   inverted: 0 = on; "bgmVolumeKey", "effectVolumeKey" 0..1), written at every change, read
//   before the manager's first frame; the first start writes 0.8 for both volumes.
// - Advert muting is a depth counter kept only in memory: while it is above zero the music and
//   the effects are silent and no new effect starts. It never touches the stored switches, so a
//   kill during an advert never leaves the player's music off. Pushes nest; a pop without a push
//   is logged and ignored.
// - Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "engine/audio.h"
#include "engine/behaviour.h"
#include "engine/object.h"

namespace engine {
class Button;
}

namespace Lumo {

struct AudioConfig {
  static constexpr const char* UIAudioBaseFoldPath = "Assets/Audio/";
  static constexpr const char* click = "touchButton.mp3";
  static constexpr const char* close = "touchButton.mp3";
  static constexpr const char* BGM = "gameBgm.mp3";
  static constexpr const char* heCheng = "heCheng.mp3";
  static constexpr const char* pass = "pass.mp3";
  static constexpr const char* fail = "fail.mp3";
  static constexpr const char* skill = "skill.mp3";
  static constexpr const char* cheHui = "cheHui.mp3";
  static constexpr const char* tip = "tip.mp3";
  static constexpr const char* reset = "reset.mp3";
};

class IAudioManager {
 public:
  virtual ~IAudioManager() = default;
  virtual float VolumeBGM() const = 0;
  virtual void SetVolumeBGM(float v) = 0;
  virtual float VolumeEffect() const = 0;
  virtual void SetVolumeEffect(float v) = 0;
  virtual bool SwitchEffectAudio() const = 0;
  virtual void SetSwitchEffectAudio(bool on) = 0;
  virtual bool SwitchBGMAudio() const = 0;
  virtual void SetSwitchBGMAudio(bool on) = 0;
  virtual void Play(std::string_view effectPath) = 0;
  virtual void Play(const engine::AudioClipPtr& clip) = 0;
  virtual void PlayOneShot(std::string_view effectPath) = 0;
  virtual void PlayOneShot(const engine::AudioClipPtr& clip) = 0;
  virtual void PlayBGM(const engine::AudioClipPtr& clip, bool loop) = 0;
  virtual void PlayBGM(std::string_view bgmPath, bool loop) = 0;
  virtual void PauseBGM() = 0;
  virtual void StopBGM() = 0;
  virtual void RestartBGM() = 0;
  // Silence for an advert; nests. Never written to the preference store.
  virtual void PushAdvertMute() = 0;
  virtual void PopAdvertMute() = 0;
};

class AudioManager : public engine::Behaviour, public IAudioManager {
 public:
  static constexpr std::string_view firstLaunchKey = "AudioManagerFirstLauch";
  static constexpr std::string_view switchBGMKey = "switchBGMKey";
  static constexpr std::string_view switchEffectAudioKey = "SwitchEffectAudioKey";
  static constexpr std::string_view bgmVolumeKey = "bgmVolumeKey";
  static constexpr std::string_view effectVolumeKey = "effectVolumeKey";
  static constexpr float kFirstLaunchVolume = 0.8f;

  // The live manager; makes the "AudioManager" node when there is none.
  static AudioManager& Instance();
  // The live manager or null; never makes one.
  static AudioManager* Existing();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  float VolumeBGM() const override { return volume_bg; }
  void SetVolumeBGM(float v) override;
  float VolumeEffect() const override { return volume_effect; }
  void SetVolumeEffect(float v) override;
  bool SwitchEffectAudio() const override { return switchEffectAudio; }
  void SetSwitchEffectAudio(bool on) override;
  bool SwitchBGMAudio() const override { return switchBGM; }
  void SetSwitchBGMAudio(bool on) override;
  void Play(std::string_view effectPath) override;
  void Play(const engine::AudioClipPtr& clip) override;
  void PlayOneShot(std::string_view effectPath) override;
  void PlayOneShot(const engine::AudioClipPtr& clip) override;
  void PlayBGM(const engine::AudioClipPtr& clip, bool loop) override;
  void PlayBGM(std::string_view bgmPath, bool loop) override;
  void PauseBGM() override;
  void StopBGM() override;
  void RestartBGM() override;
  void PushAdvertMute() override;
  void PopAdvertMute() override;

  int advertMuteDepth() const { return advertMuteDepth_; }
  engine::AudioSource* audioBackground() const { return audioBackground_.get(); }
  engine::AudioSource* audioDialog() const { return audioDialog_.get(); }
  const std::string& lastBGMPath() const { return lastBGMPath_; }

 private:
  // The clip of a sound file name; logs and answers null when the bundle lacks it.
  engine::AudioClipPtr FetchClip(std::string_view name);
  bool EffectsAllowed() const { return switchEffectAudio && advertMuteDepth_ == 0; }
  void ApplyAdvertMute();
  void PlayEffect(const engine::AudioClipPtr& clip, bool oneShot);

  engine::Ref<engine::AudioSource> audioBackground_;
  engine::Ref<engine::AudioSource> audioDialog_;
  std::string lastBGMPath_;
  float volume_bg = 1;
  float volume_effect = 1;
  bool switchEffectAudio = true;
  bool switchBGM = true;
  int advertMuteDepth_ = 0;
};

// A button that clicks: plays "touchButton.mp3" when the button on its node is pressed.
class ClickAudio : public engine::Behaviour {
 public:
  enum class ClickType { Click = 0, Close = 1 };
  ClickType type = ClickType::Click;

  void Awake() override;
  void OnDestroy() override;
  void Reflect(engine::Fields& f) override;

 private:
  engine::Ref<engine::Button> btn;
  int listener_ = 0;
};

}  // namespace Lumo
