// runtime/bundles/picture_assets.h: pictures in bundles become textures through the image
// library.
#pragma once

#include <string>
#include <string_view>

#include "engine/texture.h"

namespace rt::bundles {

// Null (the image library logs why) when the bytes are not a PNG or JPG picture.
engine::TexturePtr DecodeTexture(std::string_view bytes, std::string_view origin, std::string name);

}  // namespace rt::bundles
