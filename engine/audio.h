// engine/audio.h: sound clips and the audio sources that play them.
//
//   auto clip = engine::AudioClip::Decode(bytes, "heCheng.mp3");
//   auto* music = node->AddBehaviour<engine::AudioSource>();
//   music->channel = engine::AudioSource::Channel::Music;
//   music->SetClip(clip); music->loop = true; music->Play();
//   effects->PlayOneShot(clip, 0.8f);
//
// Rules:
// - Clips come from MP3, WAV or OGG bytes. Their format and exact length are read at once; MP3 and
//   OGG samples are decoded when first read (a sound device plays the clip), so a run on the silent
//   device never decodes them. A clip is shared and immutable except that its owner bundle may
//   Unload() it (it then has no samples and length 0, and sources playing it fall silent).
// - Playback follows the engine's unscaled clock: a clip of 2 s that starts now is playing for the
//   next 2 s of unscaled time, with a sound device or without one (headless runs, CI, machines
//   with no device use a silent device on the same clock), so tests can see what played.
// - Changes (volume, mute, pause) apply at once. A disabled source is silent: disabling stops it,
//   one-shots included; enabling starts its clip again when `playOnEnable` is set.
// - Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/behaviour.h"

namespace engine {

class AudioClip {
 public:
  // Decodes MP3, WAV or OGG (told apart by content); null and a logged error on bad data.
  // `name` is what the clip is called in logs and in the driver's "audio" answer.
  static std::shared_ptr<AudioClip> Decode(std::string_view bytes, std::string name);
  // A clip from samples already decoded (interleaved, `channels` per frame).
  AudioClip(std::string name, int frequency, int channels, std::vector<int16_t> samples);
  // A clip of `frames` frames whose samples `decode` gives when they are first read; it is
  // called at most once, and its samples are cut or padded with silence to `frames`.
  AudioClip(std::string name, int frequency, int channels, int64_t frames,
            std::function<std::vector<int16_t>()> decode);

  const std::string& name() const { return name_; }
  int frequency() const { return frequency_; }
  int channels() const { return channels_; }
  int64_t frames() const { return frames_; }
  float length() const { return frequency_ > 0 ? float(double(frames()) / frequency_) : 0.f; }
  // Decodes the samples the first time (main thread).
  const std::vector<int16_t>& samples() const;
  // Whether the samples are there (they have been read, or the clip came with them).
  bool decoded() const { return !decode_; }
  bool unloaded() const { return unloaded_; }
  // Frees the samples (used when the bundle it came from is unloaded with its assets).
  void Unload();

 private:
  std::string name_;
  int frequency_;
  int channels_;
  int64_t frames_;
  mutable std::vector<int16_t> samples_;
  mutable std::function<std::vector<int16_t>()> decode_;
  bool unloaded_ = false;
};
using AudioClipPtr = std::shared_ptr<AudioClip>;

class AudioSource : public Behaviour {
 public:
  // Music and effects are mixed together; the driver's "audio" answer reports the music source
  // and the effects that started lately.
  enum class Channel { Effect, Music };

  ~AudioSource() override;

  // --- settings (plain fields: read at the next Play, except volume and mute: see SetVolume) ---
  Channel channel = Channel::Effect;
  bool loop = false;
  bool playOnEnable = true;  // enabling the source (or its node) plays its clip

  const AudioClipPtr& clip() const { return clip_; }
  void SetClip(AudioClipPtr clip);  // stops what the source plays with its old clip

  float volume() const { return volume_; }
  void SetVolume(float volume);  // clamped to 0..1, applies to everything the source plays
  bool mute() const { return mute_; }
  void SetMute(bool mute);

  // --- playback ---
  void Play();   // the clip from its start (no clip: nothing)
  void Stop();   // the clip and the one-shots
  void Pause();  // the clip; one-shots go on
  void UnPause();
  // Plays `clip` once over whatever the source plays, at volume() * volumeScale.
  void PlayOneShot(AudioClipPtr clip, float volumeScale = 1.0f);

  bool isPlaying() const;  // the clip (not the one-shots) is playing and not paused
  bool isPaused() const;
  float time() const;  // seconds into the clip (0 when stopped)
  int oneShotsPlaying() const;

  void OnEnable() override;
  void OnDisable() override;
  // Template fields (type "AudioSource"): "channel" (0 effect, 1 music), "loop", "playOnEnable",
  // "volume", "mute". The clip comes from code: templates hold no sounds.
  void Reflect(Fields& f) override;

 private:
  friend class AudioSourceAccess;
  AudioClipPtr clip_;
  float volume_ = 1.0f;
  bool mute_ = false;
  uint64_t voice_ = 0;  // the clip's voice in the mixer, 0 when none
};

}  // namespace engine
