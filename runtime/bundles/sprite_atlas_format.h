// runtime/bundles/sprite_atlas_format.h: the atlas file inside a bundle, the same format as the
// resources' atlases: {"texture": "<asset path of the picture>", "sprites": {"<name>":
// {"rect": [x, y, w, h], "border": [l, b, r, t], "pivot": [x, y], "ppu": 100}, ...}}, rects in
// pixels with the origin top-left; "texture" defaults to the atlas's path with ".png".
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/bundle.h"

namespace rt::bundles {

// "….atlas.json" or "….spriteatlas".
bool IsAtlasName(std::string_view assetName);

// Null with `why` set when the text is not such an atlas or its picture is missing.
engine::SpriteAtlasPtr ParseSpriteAtlas(
    std::string_view json, const std::string& assetName,
    const std::function<engine::TexturePtr(const std::string&)>& loadTexture, std::string& why);

}  // namespace rt::bundles
