// Sounds (MP3, OGG, WAV by their header).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/audio/decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rt::audio::DecodeSound(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
