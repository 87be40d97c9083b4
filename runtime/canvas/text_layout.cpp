/*
 * Turns styled characters into positioned glyphs in three passes: measure every character, cut the
 * text into index ranges, one per line, then place each range below the one before. Measurements
 * share the input's indices, so a range addresses both. All lines put their glyphs in one vector,
 * and each line records its slice of it. Sizes are rendered in whole screen pixels and scaled
 * back, so the results are in canvas units.
 */
#include "runtime/canvas/text_layout.h"

#include <algorithm>
#include <cmath>

namespace rt {

namespace {

bool IsSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }
// Scripts written without spaces: a line may break before or after any of their characters.
bool BreaksAnywhere(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
         (c >= 0x0E00 && c <= 0x0E7F);
}

struct Measured {
  const FontFace* face;
  const Glyph* glyph;
  float unitsPerPixel;
  float advance;  // canvas units
};

}  // namespace

TextLayout LayoutText(const std::vector<StyledChar>& chars, float ppu, float wrapWidth,
                      float lineSpacing) {
  TextLayout out;
  FontAtlas& atlas = FontAtlas::Get();
  if (chars.empty() || ppu <= 0 || !atlas.available()) return out;
  std::vector<Measured> m(chars.size());
  for (size_t i = 0; i < chars.size(); ++i) {
    // Size 15 at 1.5 pixels per unit is 22.5, rounded to 23 pixels; a face of 23 pixels then
    // scales back by 15 / 23.
    int px = std::max(1, static_cast<int>(std::lround(chars[i].size * ppu)));
    const FontFace* face = atlas.Face(px, chars[i].style);
    const Glyph* g = chars[i].cp == '\n' ? nullptr : atlas.GlyphOf(face, chars[i].cp);
    float upp = face ? static_cast<float>(chars[i].size) / face->pixelSize : 0;
    m[i] = {face, g, upp, g ? g->advance * upp : 0};
  }

  // Greedy line breaking over index ranges [begin, end).
  struct Range {
    size_t begin, end;
  };
  std::vector<Range> ranges;
  size_t begin = 0;
  // The <= lets text ending in '\n' produce a last, empty line.
  while (begin <= chars.size()) {
    float x = 0;
    size_t i = begin, lastBreak = begin;
    bool broke = false;
    for (; i < chars.size(); ++i) {
      char32_t c = chars[i].cp;
      if (c == '\n') break;
      bool space = IsSpace(c);
      // Spaces never trigger a wrap, so they may hang past the edge. Requiring i > begin puts at
      // least one character on each line, or a very narrow width would loop forever.
      if (wrapWidth > 0 && !space && x + m[i].advance > wrapWidth + 1e-3f && i > begin) {
        // Cuts after the last break opportunity, or inside a word that is too long for a line of
        // its own.
        size_t cut = lastBreak > begin ? lastBreak : i;
        ranges.push_back({begin, cut});
        begin = cut;
        while (begin < chars.size() && IsSpace(chars[begin].cp)) ++begin;
        broke = true;
        break;
      }
      x += m[i].advance;
      if (space || BreaksAnywhere(c)) lastBreak = i + 1;
      if (i + 1 < chars.size() && BreaksAnywhere(chars[i + 1].cp)) lastBreak = i + 1;
    }
    if (broke) continue;
    ranges.push_back({begin, i});
    begin = i + 1;  // past the '\n' (or past the end, which ends the loop)
    if (i >= chars.size()) break;
  }

  const FontFace* baseFace = nullptr;
  float baseUpp = 0;
  for (auto& mm : m)
    if (mm.face) {
      baseFace = mm.face;
      baseUpp = mm.unitsPerPixel;
      break;
    }
  float top = 0;
  for (const Range& r : ranges) {
    float ascent = 0, skip = 0;
    for (size_t i = r.begin; i < r.end; ++i)
      if (m[i].face) {
        ascent = std::max(ascent, m[i].face->ascent * m[i].unitsPerPixel);
        skip = std::max(skip, m[i].face->lineSkip * m[i].unitsPerPixel);
      }
    // An empty line has no characters to measure, so it takes its height from the first usable
    // face in the text.
    if (skip == 0 && baseFace) {
      ascent = baseFace->ascent * baseUpp;
      skip = baseFace->lineSkip * baseUpp;
    }
    TextLine line;
    line.first = out.glyphs.size();
    float x = 0, inked = 0;
    for (size_t i = r.begin; i < r.end; ++i) {
      const Measured& g = m[i];
      if (g.glyph && g.glyph->width > 0) {
        float upp = g.unitsPerPixel;
        // Puts mixed sizes on one baseline: in a line with ascent 20, a character whose ascent is
        // 12 starts 8 lower.
        float glyphTop = top + ascent - g.face->ascent * upp + g.glyph->offsetY * upp;
        out.glyphs.push_back(
            {g.glyph,
             {x + g.glyph->offsetX * upp, glyphTop, g.glyph->width * upp, g.glyph->height * upp},
             chars[i].color});
      }
      x += g.advance;
      if (!IsSpace(chars[i].cp)) inked = x;
    }
    line.count = out.glyphs.size() - line.first;
    line.width = inked;
    out.lines.push_back(line);
    out.width = std::max(out.width, inked);
    // Spacing applies between lines, not after the last: two lines of 20 at spacing 1.5 give 30 +
    // 20 = 50.
    top += skip * (&r == &ranges.back() ? 1.0f : lineSpacing);
  }
  out.height = top;
  return out;
}

}  // namespace rt
