// runtime/render/pixel_rects.h: rectangles of a frame in whole pixels, and the merging that turns
// the parts of a frame that changed into a few rectangles to draw again.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rt {

// Pixels x0 <= x < x1, y0 <= y < y1.
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  int64_t area() const { return empty() ? 0 : int64_t{x1 - x0} * (y1 - y0); }
  PixelRect Union(const PixelRect& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
  }
  PixelRect Intersection(const PixelRect& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  }
  bool Overlaps(const PixelRect& o) const { return !Intersection(o).empty(); }
  bool Contains(const PixelRect& o) const {
    return o.empty() || (x0 <= o.x0 && y0 <= o.y0 && x1 >= o.x1 && y1 >= o.y1);
  }
  // Grown by `by` on every side, then kept inside `within`.
  PixelRect Grown(int by, const PixelRect& within) const {
    if (empty()) return {};
    return PixelRect{x0 - by, y0 - by, x1 + by, y1 + by}.Intersection(within);
  }
  bool operator==(const PixelRect&) const = default;
};

// Replaces `rects` with at most `most` (at least 1) rectangles that cover every pixel of them and
// share no pixel with each other (drawing into each once blends nothing twice). Empty ones go.
void MergeRects(std::vector<PixelRect>& rects, size_t most);

}  // namespace rt
