/*
 * Holds a sound's 16-bit samples, either given outright or produced on first use by a stored
 * function. Decode chooses by format: MP3 and OGG bytes are probed for their length and kept
 * encoded, other bytes are decoded at once. The first call of samples() runs the stored function,
 * and Unload drops both the samples and the function.
 */
#include "engine/audio.h"
#include "engine/log.h"
#include "runtime/audio/decoders.h"
#include "runtime/audio/mixer.h"

namespace engine {

AudioClip::AudioClip(std::string name, int frequency, int channels, std::vector<int16_t> samples)
    : name_(std::move(name)),
      frequency_(frequency),
      channels_(channels),
      frames_(channels > 0 ? int64_t(samples.size()) / channels : 0),
      samples_(std::move(samples)) {}

AudioClip::AudioClip(std::string name, int frequency, int channels, int64_t frames,
                     std::function<std::vector<int16_t>()> decode)
    : name_(std::move(name)),
      frequency_(frequency),
      channels_(channels),
      frames_(frames),
      decode_(std::move(decode)) {}

const std::vector<int16_t>& AudioClip::samples() const {
  if (decode_) {
    // Clearing decode_ before the call makes it run once. The resize then matches the frame count
    // already announced: 1000 frames of 2 channels give 2000 values, and a decode that returned
    // nothing gives that many zeros.
    auto decode = std::move(decode_);
    decode_ = nullptr;
    samples_ = decode();
    samples_.resize(size_t(frames_) * size_t(channels_));
  }
  return samples_;
}

std::shared_ptr<AudioClip> AudioClip::Decode(std::string_view bytes, std::string name) {
  using rt::audio::SoundFormat;
  const SoundFormat format = rt::audio::DetectFormat(bytes);
  if (format == SoundFormat::Mp3 || format == SoundFormat::Ogg) {
    // Compressed: only the headers now, the samples when a device first plays the clip.
    rt::audio::SoundInfo info =
        format == SoundFormat::Mp3 ? rt::audio::ProbeMp3(bytes) : rt::audio::ProbeOgg(bytes);
    if (!info.error.empty()) {
      Log::Error("[audio] " + name + ": " + info.error);
      return nullptr;
    }
    // The function owns a copy of the bytes, because the view passed in need not last until the
    // first playing.
    auto decode = [encoded = std::string(bytes), name] {
      rt::audio::Pcm pcm = rt::audio::DecodeSound(encoded);
      if (!pcm.error.empty())
        Log::Error("[audio] " + name + ": " + pcm.error + "; it plays silent");
      return std::move(pcm.samples);
    };
    return std::make_shared<AudioClip>(std::move(name), info.frequency, info.channels, info.frames,
                                       std::move(decode));
  }
  rt::audio::Pcm pcm = rt::audio::DecodeSound(bytes);
  if (!pcm.error.empty()) {
    Log::Error("[audio] " + name + ": " + pcm.error);
    return nullptr;
  }
  return std::make_shared<AudioClip>(std::move(name), pcm.frequency, pcm.channels,
                                     std::move(pcm.samples));
}

void AudioClip::Unload() {
  // Voices end before the samples are released. Dropping decode_ as well keeps a later samples()
  // call from filling them again.
  rt::audio::Mixer::Get().StopClip(this);
  samples_.clear();
  samples_.shrink_to_fit();
  decode_ = nullptr;
  frames_ = 0;
  unloaded_ = true;
}

}  // namespace engine
