/*
 * Makes the square texture of a piece from its catalogue entry. PictureFor picks the source by
 * kind: emoji come from the font, recipes are drawn, and glyphs are composed from two masks, one
 * for a dark edge and one for the gradient fill. Each of them passes through FitPicture, which
 * crops, scales and centres it, before the colours are bled. An empty image means failure, and
 * BuildPiece throws on it. PrimitiveTexture stands apart and paints the two-part swatch that the
 * primitive meshes map onto.
 */
#include "tools/assetgen/pictures.h"

#include <algorithm>
#include <cmath>

#include "tools/assetgen/draw2d.h"

namespace assetgen {
namespace {

// Scales the opaque part of `src` to fill the square picture, keeping its aspect.
Image FitPicture(const Image& src) {
  int x0 = src.width, y0 = src.height, x1 = -1, y1 = -1;
  for (int y = 0; y < src.height; ++y)
    for (int x = 0; x < src.width; ++x)
      if (src.at(x, y).a > 8)
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  Image out(kPictureSize, kPictureSize);
  // With no pixel above alpha 8 the bounds stay inverted and the crop size would be negative. The
  // result is a blank full-size picture, not an empty one.
  if (x1 < 0) return out;
  Image crop(x1 - x0 + 1, y1 - y0 + 1);
  for (int y = 0; y < crop.height; ++y)
    for (int x = 0; x < crop.width; ++x) crop.at(x, y) = src.at(x0 + x, y0 + y);
  int inner = kPictureSize - 2 * kPictureMargin;
  // The longer side fills 128 - 2 * 4 = 120 pixels: a 60x30 crop doubles to 120x60 and lands at
  // (4, 34).
  float s = float(inner) / float(std::max(crop.width, crop.height));
  int w = std::max(1, int(std::lround(crop.width * s))),
      h = std::max(1, int(std::lround(crop.height * s)));
  Image scaled = Resample(crop, w, h);
  Blit(out, scaled, (kPictureSize - w) / 2, (kPictureSize - h) / 2);
  return out;
}

Image GlyphPicture(const CatalogueEntry& e, const Fonts& fonts) {
  char32_t cp = e.codePoint();
  Image outer = fonts.GlyphMask(cp, 112, 14);
  Image inner = fonts.GlyphMask(cp, 112, 6);
  if (outer.empty() || inner.empty()) return {};
  Image pic(outer.width, outer.height);
  Rgba edge = Shade(e.colour, 0.55f);
  for (int y = 0; y < outer.height; ++y)
    for (int x = 0; x < outer.width; ++x) {
      Rgba o = edge;
      o.a = outer.at(x, y).a;
      pic.at(x, y) = o;
    }
  Paint fill = VerticalGradient(0, Shade(e.colour, 1.35f), float(inner.height), e.colour);
  // Centres the fill on the edge mask. The inner mask must not be the larger one, or pic.at would
  // be called outside the picture.
  int ox = (outer.width - inner.width) / 2, oy = (outer.height - inner.height) / 2;
  for (int y = 0; y < inner.height; ++y)
    for (int x = 0; x < inner.width; ++x) {
      float cov = inner.at(x, y).a / 255.0f;
      if (cov > 0) BlendPixel(pic.at(x + ox, y + oy), fill(float(x), float(y)), cov);
    }
  return FitPicture(pic);
}

}  // namespace

Image PictureFor(const CatalogueEntry& e, const Fonts& fonts) {
  Image pic;
  if (e.kind == "emoji") {
    Image raw = fonts.Emoji(e.codePoint());
    if (raw.empty()) return {};
    pic = FitPicture(raw);
  } else if (e.kind == "glyph") {
    pic = GlyphPicture(e, fonts);
  } else if (e.kind == "recipe") {
    Image raw = DrawRecipe(e.value);
    if (raw.empty()) return {};
    pic = FitPicture(raw);
  }
  if (pic.empty()) return pic;
  // BuildPiece later makes the whole texture opaque, so the colours stored under transparent
  // pixels matter too.
  BleedColours(pic, 6);
  return pic;
}

Image PrimitiveTexture(Rgba colour) {
  Image img(64, 64);
  Canvas c(img);
  // The halves meet at x = 32 of 64, which is the u = 0.5 that BuildShape uses to split side from
  // cap.
  c.Fill(RoundRect(0, 0, 32, 64, 0), Shade(colour, 0.8f));
  c.Fill(RoundRect(3, 3, 29, 61, 4), VerticalGradient(0, Shade(colour, 1.15f), 64, colour));
  c.Fill(RoundRect(32, 0, 64, 64, 0), Shade(colour, 0.85f));
  c.Fill(RoundRect(35, 3, 61, 61, 6),
         VerticalGradient(0, Shade(colour, 1.4f), 64, Shade(colour, 1.1f)));
  return img;
}

}  // namespace assetgen
