#include "tools/assetgen/outline.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace assetgen {

double SignedArea(const Loop& l) {
  double a = 0;
  for (size_t i = 0, j = l.size() - 1; i < l.size(); j = i++)
    a += l[j].x * l[i].y - l[i].x * l[j].y;
  return a / 2;
}

bool PointInLoop(const Loop& l, V2 p) {
  bool in = false;
  for (size_t i = 0, j = l.size() - 1; i < l.size(); j = i++) {
    if ((l[i].y > p.y) != (l[j].y > p.y) &&
        p.x < (l[j].x - l[i].x) * (p.y - l[i].y) / (l[j].y - l[i].y) + l[i].x)
      in = !in;
  }
  return in;
}

namespace {

double SegDist(V2 p, V2 a, V2 b) {
  double bx = b.x - a.x, by = b.y - a.y, px = p.x - a.x, py = p.y - a.y;
  double l2 = bx * bx + by * by;
  double t = l2 > 0 ? std::clamp((px * bx + py * by) / l2, 0.0, 1.0) : 0;
  return std::hypot(px - bx * t, py - by * t);
}

void DouglasPeucker(const Loop& pts, size_t a, size_t b, double tol, std::vector<bool>& keep) {
  if (b <= a + 1) return;
  double best = -1;
  size_t bi = a;
  for (size_t i = a + 1; i < b; ++i) {
    double d = SegDist(pts[i], pts[a], pts[b]);
    if (d > best) best = d, bi = i;
  }
  if (best > tol) {
    keep[bi] = true;
    DouglasPeucker(pts, a, bi, tol, keep);
    DouglasPeucker(pts, bi, b, tol, keep);
  }
}

// Directed pixel-edge loops with the opaque side on the right when y points down.
std::vector<Loop> TraceLoops(const std::vector<uint8_t>& m, int w, int h) {
  auto on = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < w && y < h && m[size_t(y) * w + x];
  };
  using Key = std::pair<int, int>;
  struct Edge {
    int x0, y0, x1, y1;
    bool used = false;
  };
  std::vector<Edge> edges;
  std::map<Key, std::vector<size_t>> from;
  auto add = [&](int x0, int y0, int x1, int y1) {
    from[{x0, y0}].push_back(edges.size());
    edges.push_back({x0, y0, x1, y1});
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!on(x, y)) continue;
      if (!on(x, y - 1)) add(x, y, x + 1, y);
      if (!on(x + 1, y)) add(x + 1, y, x + 1, y + 1);
      if (!on(x, y + 1)) add(x + 1, y + 1, x, y + 1);
      if (!on(x - 1, y)) add(x, y + 1, x, y);
    }
  std::vector<Loop> loops;
  for (size_t start = 0; start < edges.size(); ++start) {
    if (edges[start].used) continue;
    Loop loop;
    size_t e = start;
    while (!edges[e].used) {
      edges[e].used = true;
      loop.push_back({double(edges[e].x0), double(edges[e].y0)});
      int dx = edges[e].x1 - edges[e].x0, dy = edges[e].y1 - edges[e].y0;
      const auto& next = from[{edges[e].x1, edges[e].y1}];
      size_t pick = SIZE_MAX;
      // At a diagonal touch two edges leave the corner: turning right keeps each opaque
      // piece on its own loop, so loops never cross themselves.
      for (size_t n : next) {
        if (edges[n].used && n != start) continue;
        int ndx = edges[n].x1 - edges[n].x0, ndy = edges[n].y1 - edges[n].y0;
        bool right = dx * ndy - dy * ndx > 0;
        if (pick == SIZE_MAX || right) pick = n;
      }
      if (pick == SIZE_MAX) break;
      e = pick;
    }
    // Drop the collinear corners of the pixel staircase before simplifying.
    Loop clean;
    for (size_t i = 0; i < loop.size(); ++i) {
      V2 p = loop[(i + loop.size() - 1) % loop.size()], c = loop[i],
         n = loop[(i + 1) % loop.size()];
      if ((c.x - p.x) * (n.y - c.y) - (c.y - p.y) * (n.x - c.x) != 0) clean.push_back(c);
    }
    if (clean.size() >= 3) loops.push_back(std::move(clean));
  }
  return loops;
}

}  // namespace

Loop SimplifyLoop(const Loop& loop, double tol) {
  if (loop.size() <= 4) return loop;
  // Split at the point farthest from the first, so both halves are open chains.
  size_t far = 0;
  double best = -1;
  for (size_t i = 1; i < loop.size(); ++i) {
    double d = std::hypot(loop[i].x - loop[0].x, loop[i].y - loop[0].y);
    if (d > best) best = d, far = i;
  }
  Loop ring(loop);
  ring.push_back(loop[0]);
  std::vector<bool> keep(ring.size(), false);
  keep[0] = keep[far] = keep[ring.size() - 1] = true;
  DouglasPeucker(ring, 0, far, tol, keep);
  DouglasPeucker(ring, far, ring.size() - 1, tol, keep);
  Loop out;
  for (size_t i = 0; i + 1 < ring.size(); ++i)
    if (keep[i]) out.push_back(ring[i]);
  if (out.size() < 3) return loop;
  return out;
}

std::vector<Region> TraceRegions(const Image& img, const TraceOptions& opt) {
  int w = img.width, h = img.height;
  std::vector<uint8_t> mask(size_t(w) * h);
  // A light blur first, so dithered or feathered edges give a smooth outline.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int sum = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          int sx = x + dx, sy = y + dy;
          if (sx >= 0 && sy >= 0 && sx < w && sy < h) sum += img.at(sx, sy).a;
        }
      mask[size_t(y) * w + x] = sum >= opt.alphaThreshold * 9;
    }
  std::vector<Loop> loops = TraceLoops(mask, w, h);

  // Flip to y up and reverse, so loops run counter-clockwise around opaque parts.
  std::vector<Loop> outers, holes;
  for (Loop& l : loops) {
    for (V2& p : l) p.y = h - p.y;
    std::reverse(l.begin(), l.end());
    double area = SignedArea(l);
    Loop s = SimplifyLoop(l, opt.simplify);
    if (area > 0 && area >= opt.minRegionArea) outers.push_back(std::move(s));
    if (area < 0 && -area >= opt.minHoleArea) holes.push_back(std::move(s));
  }
  std::sort(outers.begin(), outers.end(),
            [](const Loop& a, const Loop& b) { return SignedArea(a) > SignedArea(b); });
  std::vector<Region> regions;
  for (Loop& o : outers) regions.push_back({std::move(o), {}});
  for (Loop& hl : holes) {
    // The smallest outer loop that holds the hole owns it (outers are sorted largest first).
    Region* owner = nullptr;
    for (Region& r : regions)
      if (PointInLoop(r.outer, hl[0])) owner = &r;
    if (owner) owner->holes.push_back(std::move(hl));
  }
  return regions;
}

}  // namespace assetgen
