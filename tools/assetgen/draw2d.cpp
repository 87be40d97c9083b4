/*
 * Draws flat shapes by evaluating a signed distance at each pixel centre and turning it into
 * coverage. Shape functions return closures that can be nested through Grow, Union and Subtract,
 * and Canvas evaluates the result for every pixel of its clip rectangle. Cost therefore grows with
 * the clip area and the depth of nesting, not with the size of the shape.
 */
#include "tools/assetgen/draw2d.h"

#include <algorithm>
#include <cmath>

namespace assetgen {
namespace {
float Len(float x, float y) { return std::sqrt(x * x + y * y); }
}  // namespace

Sdf Circle(P2 c, float r) {
  return [=](float x, float y) { return Len(x - c.x, y - c.y) - r; };
}

Sdf Ellipse(P2 c, float rx, float ry) {
  // Scaled-circle approximation: exact on the axes, close enough elsewhere for flat art.
  return [=](float x, float y) {
    float k = Len((x - c.x) / rx, (y - c.y) / ry);
    return (k - 1) * std::min(rx, ry);
  };
}

Sdf RoundRect(float x0, float y0, float x1, float y1, float radius) {
  float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hx = (x1 - x0) / 2, hy = (y1 - y0) / 2;
  // A radius above half a side is cut down: a box 10 high asked for radius 8 gets 5.
  radius = std::min({radius, hx, hy});
  return [=](float x, float y) {
    float qx = std::fabs(x - cx) - hx + radius, qy = std::fabs(y - cy) - hy + radius;
    float outside = Len(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
  };
}

Sdf Segment(P2 a, P2 b, float halfWidth) {
  return [=](float x, float y) {
    float px = x - a.x, py = y - a.y, bx = b.x - a.x, by = b.y - a.y;
    // t is the nearest point along the segment, held between its ends, which gives round caps. The
    // 1e-6 floor avoids dividing by zero when both ends coincide; the shape is then a circle.
    float t = std::clamp((px * bx + py * by) / std::max(bx * bx + by * by, 1e-6f), 0.0f, 1.0f);
    return Len(px - bx * t, py - by * t) - halfWidth;
  };
}

Sdf Polygon(std::vector<P2> v) {
  return [v = std::move(v)](float x, float y) {
    float d = 1e30f, s = 1;
    size_t n = v.size();
    // j trails i by one, starting at the last vertex, so the closing edge is included.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
      float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
      float wx = x - v[i].x, wy = y - v[i].y;
      float t = std::clamp((wx * ex + wy * ey) / std::max(ex * ex + ey * ey, 1e-6f), 0.0f, 1.0f);
      d = std::min(d, Len(wx - ex * t, wy - ey * t));
      bool c1 = y >= v[i].y, c2 = y<v[j].y, c3 = ex * wy> ey * wx;
      // Each edge crossed by a ray from the point flips the sign, so an odd number of crossings
      // means inside.
      if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * d;
  };
}

Sdf Ring(P2 c, float r, float halfWidth) {
  return [=](float x, float y) { return std::fabs(Len(x - c.x, y - c.y) - r) - halfWidth; };
}

Sdf Grow(Sdf s, float by) {
  return [s = std::move(s), by](float x, float y) { return s(x, y) - by; };
}
Sdf Union(Sdf a, Sdf b) {
  return
      [a = std::move(a), b = std::move(b)](float x, float y) { return std::min(a(x, y), b(x, y)); };
}
Sdf Subtract(Sdf a, Sdf b) {
  return [a = std::move(a), b = std::move(b)](float x, float y) {
    return std::max(a(x, y), -b(x, y));
  };
}

Paint Solid(Rgba c) {
  return [c](float, float) { return c; };
}

Paint VerticalGradient(float y0, Rgba top, float y1, Rgba bottom) {
  return [=](float, float y) {
    float t = std::clamp((y - y0) / std::max(y1 - y0, 1e-3f), 0.0f, 1.0f);
    auto mix = [t](uint8_t a, uint8_t b) { return uint8_t(a + (b - a) * t + 0.5f); };
    return Rgba{mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b),
                mix(top.a, bottom.a)};
  };
}

Rgba Shade(Rgba c, float f) {
  auto ch = [f](uint8_t v) {
    // Up to 1 the channel is scaled, above 1 it moves towards 255: 200 becomes 110 at 0.55 and 228
    // at 1.5 after rounding.
    float o = f <= 1 ? v * f : v + (255 - v) * (f - 1);
    return uint8_t(std::clamp(o + 0.5f, 0.0f, 255.0f));
  };
  return {ch(c.r), ch(c.g), ch(c.b), c.a};
}

Rgba Hex(unsigned rgb, uint8_t alpha) {
  return {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), alpha};
}

void Canvas::SetClip(int x0, int y0, int x1, int y1) {
  // Cutting the rectangle to the image keeps the pixel loops within bounds. A new clip replaces
  // the previous one and does not intersect with it.
  clip_ = {std::max(0, x0), std::max(0, y0), std::min(img_.width, x1), std::min(img_.height, y1)};
}

void Canvas::Fill(const Sdf& shape, const Paint& paint) {
  for (int y = clip_.y0; y < clip_.y1; ++y)
    for (int x = clip_.x0; x < clip_.x1; ++x) {
      float px = x + 0.5f, py = y + 0.5f;
      // The edge is one pixel wide: distance -0.5 gives full coverage, 0 gives half and 0.5 none.
      float cov = std::clamp(0.5f - shape(px, py), 0.0f, 1.0f);
      if (cov > 0) BlendPixel(img_.at(x, y), paint(px, py), cov);
    }
}

void Canvas::FillOutlined(const Sdf& shape, Rgba colour, float width) {
  // The larger dark shape must go first; the fill then covers all but its rim.
  Fill(Grow(shape, width), Shade(colour, 0.55f));
  Fill(shape, colour);
}

void Canvas::Shadow(const Sdf& shape, float dx, float dy, float softness, float alpha) {
  for (int y = clip_.y0; y < clip_.y1; ++y)
    for (int x = clip_.x0; x < clip_.x1; ++x) {
      // Sampling at the position minus the offset moves the shadow by (dx, dy).
      float d = shape(x + 0.5f - dx, y + 0.5f - dy);
      float cov = std::clamp(0.5f - d / std::max(softness, 1.0f), 0.0f, 1.0f);
      // Smoothstep eases both ends of the ramp: 0.25 becomes about 0.16, while 0.5 stays.
      cov = cov * cov * (3 - 2 * cov);
      if (cov > 0) BlendPixel(img_.at(x, y), Rgba{0, 0, 0, uint8_t(alpha * 255)}, cov);
    }
}

}  // namespace assetgen
