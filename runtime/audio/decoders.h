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

// What a sound holds, read from its headers and frame index without decoding a sample.
struct SoundInfo {
  int frequency = 0;
  int channels = 0;
  int64_t frames = 0;  // samples per channel, the same number decoding gives
  std::string error;   // set when the bytes are not a sound we take
};
// MP3 and OGG only (WAV is decoded at once: its samples are already there).
SoundInfo ProbeMp3(std::string_view bytes);
SoundInfo ProbeOgg(std::string_view bytes);

Pcm DecodeMp3(std::string_view bytes);
Pcm DecodeWav(std::string_view bytes);
Pcm DecodeOgg(std::string_view bytes);
// By content; an Unknown format is an error.
Pcm DecodeSound(std::string_view bytes);

}  // namespace rt::audio
