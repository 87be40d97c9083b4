/*
 * Finds the convex hull of a point set and cuts it down to a limited number of corners. Both steps
 * depend on counter-clockwise order: a positive Cross means a left turn, and ReduceHull derives
 * its outward normals from the edge direction.
 */
#include "tools/assetgen/hull.h"

#include <algorithm>
#include <cmath>

namespace assetgen {
namespace {
double Cross(V2 o, V2 a, V2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }
}  // namespace

Loop ConvexHull(std::vector<V2> p) {
  // Sorting by x, then y, also brings duplicates together for std::unique.
  std::sort(p.begin(), p.end(), [](V2 a, V2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  p.erase(std::unique(p.begin(), p.end()), p.end());
  if (p.size() < 3) return p;
  Loop h(2 * p.size());
  size_t k = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && Cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  // Walks back for the upper chain; `t` stops it from popping corners of the finished lower one.
  for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && Cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
    h[k++] = p[i - 1];
  }
  // The walk ends on the starting point again, so that repeat is dropped.
  h.resize(k - 1);
  return h;
}

Loop ReduceHull(Loop h, size_t maxPoints) {
  const Loop original = h;
  while (h.size() > maxPoints && h.size() > 3) {
    size_t n = h.size(), best = 0;
    double bestLoss = 1e300;
    for (size_t i = 0; i < n; ++i) {
      double loss = std::fabs(Cross(h[(i + n - 1) % n], h[i], h[(i + 1) % n]));
      if (loss < bestLoss) bestLoss = loss, best = i;
    }
    h.erase(h.begin() + best);
  }
  if (h.size() == original.size()) return h;
  // Each edge as a line n.x = c with outward normal n, moved out to the farthest point.
  size_t n = h.size();
  std::vector<V2> normal(n);
  std::vector<double> offset(n);
  for (size_t i = 0; i < n; ++i) {
    V2 a = h[i], b = h[(i + 1) % n];
    double dx = b.x - a.x, dy = b.y - a.y, l = std::hypot(dx, dy);
    // An edge running along +x gets the normal (0, -1), which points out of a counter-clockwise
    // loop.
    normal[i] = {dy / l, -dx / l};
    offset[i] = normal[i].x * a.x + normal[i].y * a.y;
    for (V2 p : original) offset[i] = std::max(offset[i], normal[i].x * p.x + normal[i].y * p.y);
  }
  Loop out(n);
  for (size_t i = 0; i < n; ++i) {
    size_t prev = (i + n - 1) % n;
    V2 n1 = normal[prev], n2 = normal[i];
    double det = n1.x * n2.y - n1.y * n2.x;
    if (std::fabs(det) < 1e-12) {
      out[i] = h[i];
      continue;
    }
    // Cramer's rule gives the crossing of the two pushed-out edges that meet at this corner.
    out[i] = {(offset[prev] * n2.y - offset[i] * n1.y) / det,
              (n1.x * offset[i] - n2.x * offset[prev]) / det};
  }
  return out;
}

}  // namespace assetgen
