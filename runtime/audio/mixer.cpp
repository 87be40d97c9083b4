/*
 * Keeps the list of current voices and passes their starts, stops, pauses and gain changes on to
 * an output device. Playback time is counted here by Advance, not asked of the device, so voices
 * progress and end on the silent device as well. A device may be opened on another thread;
 * AdoptOpenedDevice swaps it in and starts the current voices on it. Voices refer to their source
 * by plain pointer, so ForgetSource must run before a source is gone.
 */
#include "runtime/audio/mixer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/log.h"

namespace rt::audio {

Mixer& Mixer::Get() {
  static Mixer mixer;
  return mixer;
}

Mixer::Mixer() : device_(std::make_unique<SilentDevice>()) {}

// Waits for a pending open, then stops the voices on the old device before it is replaced. A null
// argument selects the silent device.
void Mixer::SetDevice(std::unique_ptr<Device> device) {
  DropOpening();
  for (Voice& v : voices_) device_->Stop(v);
  voices_.clear();
  device_ = device ? std::move(device) : std::make_unique<SilentDevice>();
}

void Mixer::DropOpening() {
  if (!opening_.valid()) return;
  OpenedDevice opened = opening_.get();  // a device opened too late closes here
  if (!opened.device) engine::Log::Warning(opened.warning);
}

void Mixer::OpenInBackground(std::function<OpenedDevice()> open) {
  DropOpening();
  opening_ = std::async(std::launch::async, std::move(open));
}

void Mixer::AdoptOpenedDevice(bool wait) {
  if (!opening_.valid()) return;
  if (!wait && opening_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
  OpenedDevice opened = opening_.get();
  if (!opened.device) {
    engine::Log::Warning(opened.warning);
    return;
  }
  device_ = std::move(opened.device);  // the silent one had nothing to stop
  // Voices begun before the device was ready start on it now, and a paused one is paused again
  // right after.
  for (Voice& v : voices_) {
    device_->Start(v, GainOf(v));
    if (v.paused) device_->SetPaused(v, true);
  }
}

void Mixer::Reset() {
  DropOpening();
  for (Voice& v : voices_) device_->Stop(v);
  voices_.clear();
  recent_.clear();
  music_ = nullptr;
}

float Mixer::GainOf(const Voice& v) const {
  if (!v.source || v.source->mute()) return 0.0f;
  // Volume 0.5 with scale 3 gives 1.5, held to 1; with scale 0.5 it gives 0.25.
  return std::clamp(v.source->volume() * v.volumeScale, 0.0f, 1.0f);
}

uint64_t Mixer::Start(const engine::AudioSource& source, engine::AudioClipPtr clip, bool loop,
                      bool oneShot, float volumeScale) {
  // 0 tells the caller that no voice began; a clip without frames is refused.
  if (!clip || clip->unloaded() || clip->frames() == 0) return 0;
  Voice v;
  v.id = nextId_++;
  v.clip = std::move(clip);
  v.source = &source;
  v.loop = loop && !oneShot;
  v.oneShot = oneShot;
  v.volumeScale = volumeScale;
  device_->Start(v, GainOf(v));
  voices_.push_back(std::move(v));
  return voices_.back().id;
}

void Mixer::Remove(size_t index) {
  // The device is told first, while the voice still exists.
  device_->Stop(voices_[index]);
  voices_.erase(voices_.begin() + std::ptrdiff_t(index));
}

void Mixer::Stop(uint64_t voice) {
  for (size_t i = 0; i < voices_.size(); ++i)
    if (voices_[i].id == voice) return Remove(i);
}

void Mixer::StopSource(const engine::AudioSource& source, bool oneShotsToo) {
  // Runs backwards, so that erasing an entry shifts only entries already visited.
  for (size_t i = voices_.size(); i-- > 0;)
    if (voices_[i].source == &source && (oneShotsToo || !voices_[i].oneShot)) Remove(i);
}

void Mixer::StopClip(const engine::AudioClip* clip) {
  for (size_t i = voices_.size(); i-- > 0;)
    if (voices_[i].clip.get() == clip) Remove(i);
  device_->ForgetClip(clip);
}

void Mixer::SetPaused(uint64_t voice, bool paused) {
  for (Voice& v : voices_)
    if (v.id == voice && v.paused != paused) {
      v.paused = paused;
      device_->SetPaused(v, paused);
    }
}

void Mixer::RefreshGain(const engine::AudioSource& source) {
  for (Voice& v : voices_)
    if (v.source == &source) device_->SetGain(v, GainOf(v));
}

const Voice* Mixer::Find(uint64_t voice) const {
  for (const Voice& v : voices_)
    if (v.id == voice) return &v;
  return nullptr;
}

int Mixer::OneShotsOf(const engine::AudioSource& source) const {
  return int(std::count_if(voices_.begin(), voices_.end(),
                           [&](const Voice& v) { return v.source == &source && v.oneShot; }));
}

void Mixer::Advance(double seconds) {
  for (size_t i = voices_.size(); i-- > 0;) {
    Voice& v = voices_[i];
    if (v.paused) continue;
    double length = v.clip->length();
    v.position += seconds;
    if (v.position < length) continue;
    // A loop carries its overshoot: at length 2, position 1.9 plus 0.3 gives 2.2 and wraps to 0.2.
    // The length check keeps a zero out of fmod's divisor.
    if (v.loop && length > 0)
      v.position = std::fmod(v.position, length);
    else
      Remove(i);
  }
}

void Mixer::NoteEffect(const std::string& clipName) {
  recent_.push_back(clipName);
  while (recent_.size() > kRecentEffects) recent_.pop_front();
}

void Mixer::ForgetSource(const engine::AudioSource* source) {
  StopSource(*source, true);
  if (music_ == source) music_ = nullptr;
}

}  // namespace rt::audio
