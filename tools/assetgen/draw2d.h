// tools/assetgen/draw2d.h: anti-aliased flat drawing from signed distances, for the drawn
// catalogue pictures and the UI art. Coordinates are pixels, y down.
#pragma once

#include <functional>
#include <vector>

#include "tools/assetgen/image.h"

namespace assetgen {

struct P2 {
  float x = 0, y = 0;
};

// Signed distance in pixels: negative inside.
using Sdf = std::function<float(float x, float y)>;

Sdf Circle(P2 c, float r);
Sdf Ellipse(P2 c, float rx, float ry);
Sdf RoundRect(float x0, float y0, float x1, float y1, float radius);
Sdf Segment(P2 a, P2 b, float halfWidth);
Sdf Polygon(std::vector<P2> pts);
Sdf Ring(P2 c, float r, float halfWidth);
Sdf Grow(Sdf s, float by);  // positive grows the shape
Sdf Union(Sdf a, Sdf b);
Sdf Subtract(Sdf a, Sdf b);

// Colour by position, for gradients.
using Paint = std::function<Rgba(float x, float y)>;
Paint Solid(Rgba c);
Paint VerticalGradient(float y0, Rgba top, float y1, Rgba bottom);

Rgba Shade(Rgba c, float factor);  // factor < 1 darker, > 1 lighter (towards white)
Rgba Hex(unsigned rgb, uint8_t alpha = 255);

class Canvas {
 public:
  explicit Canvas(Image& target) : img_(target), clip_{0, 0, target.width, target.height} {}
  // Limits drawing to a pixel rectangle [x0, x1) x [y0, y1), so small shapes on a big
  // picture cost only their area.
  void SetClip(int x0, int y0, int x1, int y1);
  void Fill(const Sdf& shape, const Paint& paint);
  void Fill(const Sdf& shape, Rgba colour) { Fill(shape, Solid(colour)); }
  // Fill with a darker outline of `width` pixels around it, the look of the drawn pictures.
  void FillOutlined(const Sdf& shape, Rgba colour, float width);
  // Soft shadow: the shape blurred by `softness` pixels at `alpha`.
  void Shadow(const Sdf& shape, float dx, float dy, float softness, float alpha);

 private:
  Image& img_;
  struct {
    int x0, y0, x1, y1;
  } clip_;
};

}  // namespace assetgen
