/*
 * Turns characters into pixels with FreeType: colour bitmaps from the emoji face, grey coverage
 * from the text face. The text methods set the pixel size again on each call and load into the
 * face's single glyph slot, so they change shared state although they are const, and a loaded
 * glyph lasts only until the next load. DrawText and MeasureText walk the code points that
 * DecodeUtf8 returns; Emoji and GlyphMask take one code point and answer failure with an empty
 * image.
 */
#include "tools/assetgen/fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <stdexcept>

namespace assetgen {

struct Fonts::Impl {
  FT_Library lib = nullptr;
  FT_Face emoji = nullptr;
  FT_Face text = nullptr;
};

Fonts::Fonts(const std::string& emojiPath, const std::string& textPath) : impl_(new Impl) {
  if (FT_Init_FreeType(&impl_->lib)) throw std::runtime_error("assetgen: FreeType did not start");
  if (FT_New_Face(impl_->lib, emojiPath.c_str(), 0, &impl_->emoji))
    throw std::runtime_error("assetgen: cannot open emoji font " + emojiPath);
  // A bitmap font offers fixed sizes instead of free scaling, so one is selected here, before any
  // glyph is loaded.
  if (impl_->emoji->num_fixed_sizes > 0) FT_Select_Size(impl_->emoji, 0);
  if (FT_New_Face(impl_->lib, textPath.c_str(), 0, &impl_->text))
    throw std::runtime_error("assetgen: cannot open text font " + textPath);
}

Fonts::~Fonts() {
  // The faces go first because FT_Done_FreeType also destroys those still open; closing them after
  // it would use freed memory.
  if (impl_->text) FT_Done_Face(impl_->text);
  if (impl_->emoji) FT_Done_Face(impl_->emoji);
  if (impl_->lib) FT_Done_FreeType(impl_->lib);
}

bool Fonts::HasEmoji(char32_t cp) const { return FT_Get_Char_Index(impl_->emoji, cp) != 0; }

Image Fonts::Emoji(char32_t cp) const {
  FT_UInt index = FT_Get_Char_Index(impl_->emoji, cp);
  if (!index || FT_Load_Glyph(impl_->emoji, index, FT_LOAD_COLOR)) return {};
  FT_GlyphSlot g = impl_->emoji->glyph;
  if (g->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(g, FT_RENDER_MODE_NORMAL)) return {};
  const FT_Bitmap& bm = g->bitmap;
  // The loop below reads four bytes per pixel, which holds only for BGRA bitmaps; a grey glyph has
  // one.
  if (bm.pixel_mode != FT_PIXEL_MODE_BGRA || bm.width == 0) return {};
  Image img(int(bm.width), int(bm.rows));
  for (int y = 0; y < img.height; ++y) {
    const uint8_t* row = bm.buffer + y * bm.pitch;
    for (int x = 0; x < img.width; ++x) {
      // Premultiplied BGRA in the font; straight RGBA out.
      uint8_t b = row[x * 4], gg = row[x * 4 + 1], r = row[x * 4 + 2], a = row[x * 4 + 3];
      Rgba& o = img.at(x, y);
      // Skipping clear pixels also keeps the division by `a` below from dividing by zero.
      if (a == 0) continue;
      // Undoes the premultiplication with rounding: c = 64 at a = 128 gives (16320 + 64) / 128 =
      // 128.
      auto un = [a](uint8_t c) { return uint8_t(std::min(255, (c * 255 + a / 2) / a)); };
      o = {un(r), un(gg), un(b), a};
    }
  }
  return img;
}

Image Fonts::GlyphMask(char32_t cp, int pixelSize, float embolden) const {
  FT_Set_Pixel_Sizes(impl_->text, 0, FT_UInt(pixelSize));
  FT_UInt index = FT_Get_Char_Index(impl_->text, cp);
  if (!index || FT_Load_Glyph(impl_->text, index, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING))
    return {};
  FT_GlyphSlot g = impl_->text->glyph;
  // Outline units are 1/64 pixel, so an `embolden` of 1.5 becomes 96. This has to happen before
  // rendering, while the glyph is still an outline.
  if (g->format == FT_GLYPH_FORMAT_OUTLINE && embolden > 0)
    FT_Outline_Embolden(&g->outline, FT_Pos(embolden * 64));
  if (FT_Render_Glyph(g, FT_RENDER_MODE_NORMAL)) return {};
  const FT_Bitmap& bm = g->bitmap;
  Image img(int(bm.width), int(bm.rows));
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) img.at(x, y) = {255, 255, 255, bm.buffer[y * bm.pitch + x]};
  return img;
}

// The lead byte gives the number of bytes that follow. For C3 A9, extra is 1, the lead keeps its
// low five bits (3), and 3 * 64 + 0x29 = 0xE9.
std::u32string DecodeUtf8(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    char32_t cp = c;
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // A stray continuation byte, or a sequence cut off by the end of the string, is dropped one
    // byte at a time and yields no code point.
    if (extra < 0 || i + extra >= s.size()) {
      ++i;
      continue;
    }
    if (extra > 0) cp = c & (0x3f >> extra);
    for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
    out.push_back(cp);
    i += size_t(extra) + 1;
  }
  return out;
}

int Fonts::DrawText(Image& dst, int x, int y, const std::string& utf8, int pixelSize,
                    Rgba colour) const {
  FT_Set_Pixel_Sizes(impl_->text, 0, FT_UInt(pixelSize));
  int pen = x;
  for (char32_t cp : DecodeUtf8(utf8)) {
    // A character the font lacks gives index 0, the missing-glyph shape, which is drawn and
    // advances the pen like any other.
    FT_UInt index = FT_Get_Char_Index(impl_->text, cp);
    if (FT_Load_Glyph(impl_->text, index, FT_LOAD_RENDER)) continue;
    FT_GlyphSlot g = impl_->text->glyph;
    const FT_Bitmap& bm = g->bitmap;
    for (unsigned j = 0; j < bm.rows; ++j)
      for (unsigned i = 0; i < bm.width; ++i) {
        // bitmap_top counts upwards from the baseline while image rows run down: with y = 40 and a
        // top of 30, the first row lands on 10.
        int px = pen + g->bitmap_left + int(i), py = y - g->bitmap_top + int(j);
        if (px < 0 || py < 0 || px >= dst.width || py >= dst.height) continue;
        BlendPixel(dst.at(px, py), colour, bm.buffer[j * bm.pitch + i] / 255.0f);
      }
    pen += int(g->advance.x >> 6);
  }
  return pen - x;
}

// Adds up the same whole-pixel advances as DrawText, dropping each glyph's fraction, but renders
// nothing. Keep the two loops in step, or measured and drawn widths drift apart.
int Fonts::MeasureText(const std::string& utf8, int pixelSize) const {
  FT_Set_Pixel_Sizes(impl_->text, 0, FT_UInt(pixelSize));
  int w = 0;
  for (char32_t cp : DecodeUtf8(utf8)) {
    FT_UInt index = FT_Get_Char_Index(impl_->text, cp);
    if (FT_Load_Glyph(impl_->text, index, FT_LOAD_DEFAULT)) continue;
    w += int(impl_->text->glyph->advance.x >> 6);
  }
  return w;
}

}  // namespace assetgen
