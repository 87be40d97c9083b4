// Pictures (textures, sprites, downloaded images).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/log.h"
#include "engine/texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The static's initialiser runs on the first input only; the comma expression calls SetEnabled
  // and then yields true.
  static const bool quiet = (engine::Log::SetEnabled(false), true);
  (void)quiet;
  engine::DecodeImage(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
  return 0;
}
