/*
 * Plays clips through the shared mixer on behalf of one source. The source keeps only the id of
 * its main voice, 0 for none, and asks the mixer for that voice's state; one-shots run beside it
 * with no id kept here. The mixer drops a finished voice by itself, so voice_ can name one that is
 * gone, and a lookup then finds nothing.
 */
#include <algorithm>

#include "engine/audio.h"
#include "engine/fields.h"
#include "engine/registry.h"
#include "runtime/audio/mixer.h"

namespace engine {

namespace {
rt::audio::Mixer& mixer() { return rt::audio::Mixer::Get(); }
}  // namespace

AudioSource::~AudioSource() { mixer().ForgetSource(this); }

void AudioSource::SetClip(AudioClipPtr clip) {
  // Setting the same clip again leaves it playing; another clip ends the one-shots too, through
  // Stop.
  if (clip == clip_) return;
  Stop();
  clip_ = std::move(clip);
  if (channel == Channel::Music) mixer().NoteMusic(this);
}

void AudioSource::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  mixer().RefreshGain(*this);
}

void AudioSource::SetMute(bool mute) {
  mute_ = mute;
  mixer().RefreshGain(*this);
}

void AudioSource::Play() {
  // Restarts the main voice alone; one-shots already sounding go on, unlike in Stop.
  if (voice_) mixer().Stop(voice_);
  voice_ = 0;
  if (channel == Channel::Music) mixer().NoteMusic(this);  // reported even while switched off
  if (!clip_ || !isActiveAndEnabled()) return;
  voice_ = mixer().Start(*this, clip_, loop, false, 1.0f);
  if (voice_ && channel == Channel::Effect) mixer().NoteEffect(clip_->name());
}

void AudioSource::Stop() {
  mixer().StopSource(*this, true);
  voice_ = 0;
}

void AudioSource::Pause() {
  if (voice_) mixer().SetPaused(voice_, true);
}

void AudioSource::UnPause() {
  if (voice_) mixer().SetPaused(voice_, false);
}

void AudioSource::PlayOneShot(AudioClipPtr clip, float volumeScale) {
  if (!clip || !isActiveAndEnabled()) return;
  // The name is copied first because the clip is moved into Start.
  std::string name = clip->name();
  if (mixer().Start(*this, std::move(clip), false, true, std::max(volumeScale, 0.0f)))
    mixer().NoteEffect(name);
}

bool AudioSource::isPlaying() const {
  const rt::audio::Voice* v = voice_ ? mixer().Find(voice_) : nullptr;
  return v && !v->paused;
}

bool AudioSource::isPaused() const {
  const rt::audio::Voice* v = voice_ ? mixer().Find(voice_) : nullptr;
  return v && v->paused;
}

float AudioSource::time() const {
  const rt::audio::Voice* v = voice_ ? mixer().Find(voice_) : nullptr;
  return v ? float(v->position) : 0.0f;
}

int AudioSource::oneShotsPlaying() const { return mixer().OneShotsOf(*this); }

void AudioSource::OnEnable() {
  if (playOnEnable && clip_) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Reflect(Fields& f) {
  f("channel", channel);
  f("loop", loop);
  f("playOnEnable", playOnEnable);
  float v = volume_;
  bool m = mute_;
  f("volume", v);
  f("mute", m);
  // Loaded values go through the setters, so that the volume is brought into 0..1 and voices
  // already sounding get the new gain.
  if (f.reading()) {
    SetVolume(v);
    SetMute(m);
  }
}

ENGINE_REGISTER_BEHAVIOUR(AudioSource, "AudioSource");

}  // namespace engine
