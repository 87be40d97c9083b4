// tests/runtime/audio/sound_fixture.h: sounds made in the test (a tone as samples, WAV bytes,
// MP3 bytes through LAME, OGG through libvorbis), so no sound file is checked in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessaro::test {

// `seconds` of a sine tone, interleaved 16-bit samples.
std::vector<int16_t> Tone(double seconds, int rate, int channels, double hz = 440.0);
std::string EncodeWav(const std::vector<int16_t>& samples, int rate, int channels);
std::string EncodeMp3(const std::vector<int16_t>& samples, int rate, int channels, int kbps = 128);
std::string EncodeOgg(const std::vector<int16_t>& samples, int rate, int channels);

}  // namespace tessaro::test
