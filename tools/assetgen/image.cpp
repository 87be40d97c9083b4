/*
 * Pixel work on straight-alpha RGBA8 pictures, with the stb libraries reading and writing PNG.
 * Resample and BlendPixel weight each colour by its alpha and divide the alpha out again, because
 * stored colours are not premultiplied. Blit sends each overlapping pixel through BlendPixel.
 * SampleBilinear mixes the stored colours as they are, so BleedColours should run first on a
 * picture with transparent borders.
 */
#include "tools/assetgen/image.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>

namespace assetgen {

// Needs a picture of at least one pixel: at width 0 the upper bound would fall below the lower
// one.
const Rgba& Image::clamped(int x, int y) const {
  x = std::clamp(x, 0, width - 1);
  y = std::clamp(y, 0, height - 1);
  return at(x, y);
}

std::string EncodePng(const Image& img) {
  std::string out;
  // stb wants a plain C function pointer, so the lambda captures nothing and reaches the string
  // through ctx.
  auto sink = [](void* ctx, void* data, int size) {
    static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), size_t(size));
  };
  stbi_write_png_to_func(sink, &out, img.width, img.height, 4, img.px.data(), img.width * 4);
  return out;
}

Image DecodePng(const std::string& bytes) {
  int w = 0, h = 0, n = 0;
  // The final 4 asks for RGBA whatever the file holds, so the copy below can count on four bytes
  // per pixel.
  unsigned char* data = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                              int(bytes.size()), &w, &h, &n, 4);
  if (!data) return {};
  Image img(w, h);
  std::copy(data, data + size_t(w) * h * 4, reinterpret_cast<unsigned char*>(img.px.data()));
  stbi_image_free(data);
  return img;
}

Image Resample(const Image& src, int w, int h) {
  Image out(w, h);
  float sx = float(src.width) / w, sy = float(src.height) / h;
  for (int y = 0; y < h; ++y) {
    // Each output pixel covers a rectangle of the source, and a source pixel counts by the part of
    // it inside. From 3 pixels to 2, sx is 1.5: output 0 takes pixel 0 whole and half of pixel 1.
    float y0 = y * sy, y1 = (y + 1) * sy;
    for (int x = 0; x < w; ++x) {
      float x0 = x * sx, x1 = (x + 1) * sx;
      double r = 0, g = 0, b = 0, a = 0, wsum = 0;
      for (int iy = int(y0); iy < int(std::ceil(y1)) && iy < src.height; ++iy) {
        float wy = std::min(y1, float(iy + 1)) - std::max(y0, float(iy));
        for (int ix = int(x0); ix < int(std::ceil(x1)) && ix < src.width; ++ix) {
          float wx = std::min(x1, float(ix + 1)) - std::max(x0, float(ix));
          float wgt = wx * wy;
          if (wgt <= 0) continue;
          const Rgba& p = src.at(ix, iy);
          float pa = p.a / 255.0f;
          r += p.r * pa * wgt;
          g += p.g * pa * wgt;
          b += p.b * pa * wgt;
          a += pa * wgt;
          wsum += wgt;
        }
      }
      Rgba& o = out.at(x, y);
      // A clear result keeps the zeros it was created with, which also avoids dividing by a zero
      // alpha sum.
      if (wsum <= 0 || a <= 1e-6) continue;
      // Colour is divided by the alpha sum, alpha by the area. Opaque red and a clear pixel in
      // equal parts give red 255 at alpha 128, not a darker red.
      o.r = uint8_t(std::clamp(r / a + 0.5, 0.0, 255.0));
      o.g = uint8_t(std::clamp(g / a + 0.5, 0.0, 255.0));
      o.b = uint8_t(std::clamp(b / a + 0.5, 0.0, 255.0));
      o.a = uint8_t(std::clamp(a / wsum * 255.0 + 0.5, 0.0, 255.0));
    }
  }
  return out;
}

void BlendPixel(Rgba& d, Rgba s, float coverage) {
  float sa = s.a / 255.0f * std::clamp(coverage, 0.0f, 1.0f);
  // Leaves d untouched, and keeps oa above 0 for the division in mix.
  if (sa <= 0) return;
  float da = d.a / 255.0f;
  float oa = sa + da * (1 - sa);
  auto mix = [&](uint8_t sc, uint8_t dc) {
    return uint8_t(std::clamp((sc * sa + dc * da * (1 - sa)) / oa + 0.5f, 0.0f, 255.0f));
  };
  d = {mix(s.r, d.r), mix(s.g, d.g), mix(s.b, d.b),
       uint8_t(std::clamp(oa * 255 + 0.5f, 0.f, 255.f))};
}

void Blit(Image& dst, const Image& src, int x, int y) {
  for (int j = 0; j < src.height; ++j) {
    int dy = y + j;
    // Rows and columns outside dst are skipped, so x and y may be negative.
    if (dy < 0 || dy >= dst.height) continue;
    for (int i = 0; i < src.width; ++i) {
      int dx = x + i;
      if (dx < 0 || dx >= dst.width) continue;
      BlendPixel(dst.at(dx, dy), src.at(i, j), 1.0f);
    }
  }
}

void BleedColours(Image& img, int passes) {
  std::vector<uint8_t> known(img.px.size());
  for (size_t i = 0; i < img.px.size(); ++i) known[i] = img.px[i].a > 0;
  for (int pass = 0; pass < passes; ++pass) {
    // A pass reads known and src but writes next and img, so colour spreads exactly one pixel per
    // pass. Updating in place would smear it right and down along the scan.
    std::vector<uint8_t> next = known;
    Image src = img;
    bool changed = false;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        size_t i = size_t(y) * img.width + x;
        if (known[i]) continue;
        int r = 0, g = 0, b = 0, n = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= img.width || ny >= img.height) continue;
            size_t j = size_t(ny) * img.width + nx;
            if (!known[j]) continue;
            r += src.px[j].r;
            g += src.px[j].g;
            b += src.px[j].b;
            ++n;
          }
        if (n == 0) continue;
        img.px[i] = {uint8_t(r / n), uint8_t(g / n), uint8_t(b / n), 0};
        next[i] = 1;
        changed = true;
      }
    known.swap(next);
    // Nothing changes once all pixels are filled, or when the picture has no visible pixel to
    // start from.
    if (!changed) break;
  }
}

Rgba SampleBilinear(const Image& img, float u, float v) {
  // Pixel centres lie at halves: at width 4, u = 0.5 gives fx = 1.5, midway between pixels 1 and
  // 2. At u = 0, floor gives x0 = -1, where a cast would give 0, and clamped then reads column 0
  // twice.
  float fx = u * img.width - 0.5f, fy = v * img.height - 0.5f;
  int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
  float tx = fx - x0, ty = fy - y0;
  const Rgba* c[4] = {&img.clamped(x0, y0), &img.clamped(x0 + 1, y0), &img.clamped(x0, y0 + 1),
                      &img.clamped(x0 + 1, y0 + 1)};
  float w[4] = {(1 - tx) * (1 - ty), tx * (1 - ty), (1 - tx) * ty, tx * ty};
  float r = 0, g = 0, b = 0, a = 0;
  for (int i = 0; i < 4; ++i) {
    r += c[i]->r * w[i];
    g += c[i]->g * w[i];
    b += c[i]->b * w[i];
    a += c[i]->a * w[i];
  }
  return {uint8_t(r + 0.5f), uint8_t(g + 0.5f), uint8_t(b + 0.5f), uint8_t(a + 0.5f)};
}

}  // namespace assetgen
