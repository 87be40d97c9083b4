// tools/assetgen/fonts.h: the two Debian fonts through FreeType: colour emoji pictures and
// text glyphs (bold digits and letters, labels). One instance per thread: FreeType faces are
// not shared between threads.
#pragma once

#include <memory>
#include <string>

#include "tools/assetgen/image.h"

namespace assetgen {

inline constexpr const char* kEmojiFontPath = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
inline constexpr const char* kTextFontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

class Fonts {
 public:
  // Throws std::runtime_error naming the file when a font cannot be opened.
  Fonts(const std::string& emojiPath = kEmojiFontPath, const std::string& textPath = kTextFontPath);
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  bool HasEmoji(char32_t cp) const;
  // The emoji at the font's fixed bitmap size (109 px em); empty when the font lacks it.
  Image Emoji(char32_t cp) const;
  // Coverage of one glyph at `pixelSize`, made bolder by `embolden` pixels; alpha only.
  Image GlyphMask(char32_t cp, int pixelSize, float embolden) const;
  // Draws UTF-8 text with its baseline starting at (x, y); returns the advance in pixels.
  int DrawText(Image& dst, int x, int y, const std::string& utf8, int pixelSize, Rgba colour) const;
  int MeasureText(const std::string& utf8, int pixelSize) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

std::u32string DecodeUtf8(const std::string& s);

}  // namespace assetgen
