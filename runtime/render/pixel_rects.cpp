#include "runtime/render/pixel_rects.h"

namespace rt {

void MergeRects(std::vector<PixelRect>& rects, size_t most) {
  std::erase_if(rects, [](const PixelRect& r) { return r.empty(); });
  most = std::max<size_t>(1, most);
  // Many small changes (a pile falling) cost more to sort out than to cover at once.
  if (rects.size() > 4 * most) {
    PixelRect all;
    for (const PixelRect& r : rects) all = all.Union(r);
    rects.assign(1, all);
    return;
  }
  for (;;) {
    // Overlapping ones become their union, which may overlap others again.
    bool merged = false;
    for (size_t i = 0; i < rects.size() && !merged; ++i)
      for (size_t j = i + 1; j < rects.size(); ++j)
        if (rects[i].Overlaps(rects[j])) {
          rects[i] = rects[i].Union(rects[j]);
          rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
          merged = true;
          break;
        }
    if (merged) continue;
    if (rects.size() <= most) return;
    // Too many: join the two whose union adds the fewest pixels.
    size_t bi = 0, bj = 1;
    int64_t best = INT64_MAX;
    for (size_t i = 0; i < rects.size(); ++i)
      for (size_t j = i + 1; j < rects.size(); ++j) {
        int64_t extra = rects[i].Union(rects[j]).area() - rects[i].area() - rects[j].area();
        if (extra < best) {
          best = extra;
          bi = i;
          bj = j;
        }
      }
    rects[bi] = rects[bi].Union(rects[bj]);
    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bj));
  }
}

}  // namespace rt
