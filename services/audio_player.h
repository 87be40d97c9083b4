// services/audio_player.h: a looping sound with a gentle start and stop, driven by its owner.
//
//   Lumo::AudioPlayer rain("rain.mp3");
//   rain.SetStart(true);      // fade in
//   rain.Init(source);        // puts the clip on the source and starts it
//   ... rain.Update() every frame ...
//   rain.SetStop(true);       // fade out, then stop and clear the source
//
// Rules:
// - States: Over -> Begin (fading in, or straight on to Normal) -> Normal -> End (fading out, or
//   straight on to Over). Entering Over stops the source and takes its clip away.
// - Fades are linear over 1.0 s (start) and 0.6 s (stop) of game time, between silence and the
//   music volume of the audio manager; a finished start leaves the source at that volume.
// - Reset() stops and starts again from the beginning on the same source.
// - The owner keeps the source alive while the player drives it. Main thread only.
#pragma once

#include <string>

#include "engine/audio.h"
#include "engine/object.h"

namespace Lumo {

class IAudioPlayer {
 public:
  virtual ~IAudioPlayer() = default;
  virtual bool isPlaying() const = 0;
  virtual void Init(engine::AudioSource* audioSrc) = 0;
  virtual void Destroy() = 0;
  virtual void SetStart(bool bGently) = 0;
  virtual void SetStop(bool bGently) = 0;
  virtual void Reset() = 0;
  virtual void Update() = 0;
};

class AudioPlayer : public IAudioPlayer {
 public:
  enum class StateEnum { Over = 0, Begin = 1, Normal = 2, End = 3 };

  explicit AudioPlayer(std::string name) : audioName(std::move(name)) {}

  bool isPlaying() const override { return audioSource && audioSource->isPlaying(); }
  void Init(engine::AudioSource* audioSrc) override;
  void Destroy() override { SetState(StateEnum::Over); }
  void SetStart(bool bGently) override { bBeginGently = bGently; }
  void SetStop(bool bGently) override;
  void Reset() override;
  void Update() override;

  StateEnum state() const { return curState; }

  float fixBeginDuration = 1.0f;
  float fixEndDuration = 0.6f;

 private:
  void SetState(StateEnum next);
  static float MusicVolume();

  bool bBeginGently = false;
  float beginGentlyTime = 0;
  bool bEndGently = false;
  float endGentlyTime = 0;
  engine::Ref<engine::AudioSource> audioSource;
  std::string audioName;
  StateEnum curState = StateEnum::Over;
};

}  // namespace Lumo
