// tools/assetgen/icons.h: the application icon, three cherries on a tray tile (the match of
// three that the game is about), drawn once at 256 px and scaled down for the smaller sizes.
//
//   <out>/Icons/tessaro-<size>.png   for each of kIconSizes (the desktop entry's icon and the
//                                    window's)
#pragma once

#include <array>

#include "tools/assetgen/fonts.h"
#include "tools/assetgen/image.h"

namespace assetgen {

inline constexpr std::array<int, 3> kIconSizes = {48, 128, 256};

// Square RGBA icon of `size` pixels, transparent outside its rounded tile. Throws
// std::runtime_error when the cherry emoji is missing from the font.
Image MakeIcon(const Fonts& fonts, int size);

}  // namespace assetgen
