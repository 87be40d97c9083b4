#include "engine/audio.h"
#include "engine/log.h"
#include "runtime/audio/decoders.h"
#include "runtime/audio/mixer.h"

namespace engine {

AudioClip::AudioClip(std::string name, int frequency, int channels, std::vector<int16_t> samples)
    : name_(std::move(name)),
      frequency_(frequency),
      channels_(channels),
      samples_(std::move(samples)) {}

std::shared_ptr<AudioClip> AudioClip::Decode(std::string_view bytes, std::string name) {
  rt::audio::Pcm pcm = rt::audio::DecodeSound(bytes);
  if (!pcm.error.empty()) {
    Log::Error("[audio] " + name + ": " + pcm.error);
    return nullptr;
  }
  return std::make_shared<AudioClip>(std::move(name), pcm.frequency, pcm.channels,
                                     std::move(pcm.samples));
}

void AudioClip::Unload() {
  rt::audio::Mixer::Get().StopClip(this);
  samples_.clear();
  samples_.shrink_to_fit();
  unloaded_ = true;
}

}  // namespace engine
