// runtime/canvas/text_layout.h: lines and glyph positions of a label, in canvas units.
#pragma once

#include <vector>

#include "engine/math.h"
#include "runtime/canvas/font_atlas.h"
#include "runtime/canvas/rich_text.h"

namespace rt {

struct PlacedGlyph {
  const Glyph* glyph;
  engine::Rect box;  // x from the line's left, y downward from the block's top; canvas units
  engine::Color color;
};
struct TextLine {
  float width = 0;  // without trailing spaces
  size_t first = 0, count = 0;
};
struct TextLayout {
  std::vector<PlacedGlyph> glyphs;
  std::vector<TextLine> lines;
  float width = 0, height = 0;
};

// `pixelsPerUnit`: screen pixels per canvas unit (glyphs are rendered at that resolution).
// `wrapWidth` <= 0: lines break only at '\n'. Latin text wraps at spaces, CJK at any character.
TextLayout LayoutText(const std::vector<StyledChar>& chars, float pixelsPerUnit, float wrapWidth,
                      float lineSpacing);

}  // namespace rt
