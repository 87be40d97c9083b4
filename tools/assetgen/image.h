// tools/assetgen/image.h: RGBA pictures in memory, PNG encoding and the few filters the
// generator needs (resampling, colour bleeding under transparent pixels).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba&) const = default;
};

// Straight (not premultiplied) RGBA8, rows top to bottom.
struct Image {
  int width = 0, height = 0;
  std::vector<Rgba> px;

  Image() = default;
  Image(int w, int h, Rgba fill = {}) : width(w), height(h), px(size_t(w) * h, fill) {}
  bool empty() const { return width <= 0 || height <= 0; }
  Rgba& at(int x, int y) { return px[size_t(y) * width + x]; }
  const Rgba& at(int x, int y) const { return px[size_t(y) * width + x]; }
  // Clamped to the edge, so filters need no border checks.
  const Rgba& clamped(int x, int y) const;
};

std::string EncodePng(const Image& img);
// Decodes PNG bytes; an empty image when they are not a picture.
Image DecodePng(const std::string& bytes);

// Area-weighted resample on premultiplied colour, so transparent pixels do not darken edges.
Image Resample(const Image& src, int w, int h);
// Copies `src` onto `dst` at (x, y) with source-over blending.
void Blit(Image& dst, const Image& src, int x, int y);
// Gives fully transparent pixels the colour of their nearest opaque neighbours, so bilinear
// sampling at a silhouette edge never fetches black.
void BleedColours(Image& img, int passes);
// Bilinear sample at texture coordinates (0..1, v down), straight alpha.
Rgba SampleBilinear(const Image& img, float u, float v);

// Source-over of one colour with coverage 0..1.
void BlendPixel(Rgba& dst, Rgba src, float coverage);

}  // namespace assetgen
