// runtime/canvas/font_atlas.h: the UI font (WenQuanYi Micro Hei through SDL2_ttf) and the one
// glyph atlas texture every label draws from.
//
// Rules:
// - Faces are opened per pixel size and style on first use; glyphs are rendered once into the
//   atlas. Faces and glyphs stay valid during a layout pass: when the atlas fills up (or too many
//   faces are open) it is only marked full, new glyphs are left out, and the canvas calls Refit()
//   between passes, which empties it and lays the labels out again on the fresh atlas.
// - The atlas starts small and doubles, as often as a pass needs up to its largest size, before
//   anything of that pass is drawn: a frame never shows a label whose glyphs were left out.
// - Without a font file every label measures zero and draws nothing (logged once).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/texture.h"

namespace rt {

struct Glyph {
  float advance = 0;  // pixels
  int offsetX = 0;    // bitmap's left from the pen, pixels
  int offsetY = 0;    // bitmap's top below the line's top (the face's ascent line), pixels
  int width = 0, height = 0;
  engine::Rect uv{};  // in the atlas, 0..1, y from the top
};

struct FontFace {
  int pixelSize = 0;
  int style = 0;       // bit 1 bold, bit 2 italic
  float ascent = 0;    // pixels above the baseline
  float height = 0;    // ascent + descent
  float lineSkip = 0;  // baseline to baseline
};

class FontAtlas {
 public:
  static FontAtlas& Get();
  ~FontAtlas();
  bool available();
  // Null without a font. Sizes are clamped to 1..512.
  const FontFace* Face(int pixelSize, int style);
  // Null when the face has no glyph for it (it then takes no space).
  const Glyph* GlyphOf(const FontFace* face, char32_t codepoint);
  const engine::Texture* texture() const { return texture_.get(); }
  uint32_t generation() const { return generation_; }
  // Between passes: while the atlas is full, empties it and runs `layOut` again, so that the
  // labels of the pass hold all their glyphs. It grows as often as the text needs; a plain clear
  // (full at its largest size, or too many faces) is laid out once, as the same text would only
  // fill it again.
  void Refit(const std::function<void()>& layOut);
  // Back to an empty atlas of the first size with no face open (a fresh start, as for tests).
  void Reset();
  // Hands changed atlas pixels to the renderer (once a frame at most).
  void Publish();
  static std::string FontPath();
  // Fonts open now: one a style in use, whatever the sizes of its faces.
  int openFonts() const;

 private:
  struct Impl;
  FontAtlas();
  // True when the atlas is full for lack of room and may still double.
  bool willGrow() const;
  // Empties a full atlas and closes the faces, doubling it first when it will grow.
  void ClearFull();
  bool Pack(int w, int h, int& x, int& y);
  void Clear();
  void MakeTexture(int size);
  std::unique_ptr<Impl> impl_;
  std::shared_ptr<engine::Texture> texture_;
  std::vector<std::shared_ptr<engine::Texture>> retired_;  // smaller atlases given up
  int size_ = 0;
  uint32_t generation_ = 1;
  bool full_ = false, dirty_ = false, outOfRoom_ = false;
  int dirtyFirst_ = 1 << 30, dirtyEnd_ = 0;  // rows that changed since the last Publish
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
};

}  // namespace rt
