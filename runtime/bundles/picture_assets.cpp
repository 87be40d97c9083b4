/*
 * Decodes picture bytes and hands the image to a new texture, or returns null when decoding fails.
 */
#include "runtime/bundles/picture_assets.h"

namespace rt::bundles {

engine::TexturePtr DecodeTexture(std::string_view bytes, std::string_view origin,
                                 std::string name) {
  std::optional<engine::Image> image = engine::DecodeImage(bytes, origin);
  if (!image) return nullptr;
  return engine::Texture::FromImage(std::move(*image), std::move(name));
}

}  // namespace rt::bundles
