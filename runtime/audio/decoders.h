// runtime/audio/decoders.h: compressed sound bytes to 16-bit samples (any thread).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rt::audio {

struct Pcm {
  int frequency = 0;
  int channels = 0;
  std::vector<int16_t> samples;  // interleaved
  std::string error;             // set when the bytes could not be decoded
};

// Sounds longer than this are refused (ten minutes: music loops are far shorter).
inline constexpr int kMaxSoundSeconds = 600;

enum class SoundFormat { Unknown, Mp3, Wav, Ogg };
SoundFormat DetectFormat(std::string_view bytes);

Pcm DecodeMp3(std::string_view bytes);
Pcm DecodeWav(std::string_view bytes);
Pcm DecodeOgg(std::string_view bytes);
// By content; an Unknown format is an error.
Pcm DecodeSound(std::string_view bytes);

}  // namespace rt::audio
