// runtime/canvas/rich_text.h: UTF-8 decoding and the rich-text tags of labels.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace rt {

std::u32string DecodeUtf8(std::string_view s);  // bad bytes become U+FFFD

// One character with the style the tags around it give.
struct StyledChar {
  char32_t cp;
  engine::Color color;
  int size;   // canvas units
  int style;  // bit 1 bold, bit 2 italic
};

// <color=#RRGGBB>, <color=#RRGGBBAA>, <b>, <i>, <size=N> and their closing tags; tags that are
// malformed or unknown (and closing tags with nothing open) are kept as plain text.
std::vector<StyledChar> ParseRichText(std::string_view text, engine::Color color, int size,
                                      int style, bool rich);

}  // namespace rt
