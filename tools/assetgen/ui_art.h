// tools/assetgen/ui_art.h: the UI pictures: rounded panels with a soft shadow, saturated
// buttons with a darker bottom edge, badges, the progress bar, and icons from the emoji font.
// Each is written as "UI/<name>.png" (with "UI/<name>.sprite.json" when it is nine-sliced),
// and all of them are packed into the atlas "UI/common".
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tools/assetgen/fonts.h"
#include "tools/assetgen/image.h"

namespace assetgen {

struct Sprite {
  std::string name;
  Image image;
  std::array<int, 4> border{};  // left, bottom, right, top in pixels; all 0: not sliced
  bool sliced() const { return border[0] || border[1] || border[2] || border[3]; }
};

// Throws std::runtime_error when an icon's emoji is missing from the font.
std::vector<Sprite> MakeUiSprites(const Fonts& fonts);

struct AtlasEntry {
  std::string name;
  int x, y, w, h;  // texture pixels, origin top-left
  std::array<int, 4> border;
};
struct Atlas {
  Image image;
  std::vector<AtlasEntry> entries;
};
// Shelf packing, tallest first, `padding` clear pixels between sprites; the height grows to
// fit, rounded up to a multiple of 4.
Atlas PackAtlas(const std::vector<Sprite>& sprites, int width, int padding);

}  // namespace assetgen
