// Built only while the image library is not part of the build: pictures cannot be decoded.
#include "engine/log.h"
#include "runtime/bundles/picture_assets.h"

namespace rt::bundles {

engine::TexturePtr DecodeTexture(std::string_view, std::string_view origin, std::string) {
  engine::Log::Error("[bundles] " + std::string(origin) +
                     ": pictures need the image library, which this build lacks");
  return nullptr;
}

}  // namespace rt::bundles
