// tools/assetgen/pictures.h: the picture of each catalogue kind (the texture of its piece).
#pragma once

#include "tools/assetgen/catalogue.h"
#include "tools/assetgen/fonts.h"
#include "tools/assetgen/image.h"

namespace assetgen {

inline constexpr int kPictureSize = 128;  // square texture of a piece
inline constexpr int kPictureMargin = 4;  // transparent border kept around the picture

// The picture of an emoji, glyph or recipe entry, fitted into kPictureSize with its margin.
// Empty when the emoji font lacks the code point or the recipe is unknown.
Image PictureFor(const CatalogueEntry& e, const Fonts& fonts);
// Texture of a primitive: left half the side colour, right half the lighter cap colour, with
// a soft darker border so edges of the block read at a glance.
Image PrimitiveTexture(Rgba colour);
// Drawn pictures for kinds that have no emoji.
Image DrawRecipe(const std::string& recipe);

}  // namespace assetgen
