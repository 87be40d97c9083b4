#include "tools/assetgen/triangulate.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace assetgen {
namespace {

double Cross(V2 o, V2 a, V2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

bool InTriangle(V2 p, V2 a, V2 b, V2 c) {
  return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

// Joins one hole (clockwise) into the ring of indices, through a vertex the hole's rightmost
// point can see.
void Bridge(std::vector<uint32_t>& ring, const std::vector<V2>& pts, uint32_t holeStart,
            uint32_t holeCount) {
  uint32_t m = holeStart;
  for (uint32_t i = holeStart; i < holeStart + holeCount; ++i)
    if (pts[i].x > pts[m].x || (pts[i].x == pts[m].x && pts[i].y < pts[m].y)) m = i;
  V2 M = pts[m];
  // Nearest crossing of the ray from M towards +x with an edge of the ring.
  double bestX = std::numeric_limits<double>::infinity();
  size_t bestEdge = SIZE_MAX;
  for (size_t i = 0; i < ring.size(); ++i) {
    V2 a = pts[ring[i]], b = pts[ring[(i + 1) % ring.size()]];
    if ((a.y > M.y) == (b.y > M.y)) continue;
    double x = a.x + (M.y - a.y) * (b.x - a.x) / (b.y - a.y);
    if (x >= M.x && x < bestX) bestX = x, bestEdge = i;
  }
  size_t pick = 0;
  if (bestEdge == SIZE_MAX) {
    // No crossing (the hole is not inside after all): take the nearest vertex.
    double best = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < ring.size(); ++i) {
      double d = std::hypot(pts[ring[i]].x - M.x, pts[ring[i]].y - M.y);
      if (d < best) best = d, pick = i;
    }
  } else {
    V2 I{bestX, M.y};
    size_t a = bestEdge, b = (bestEdge + 1) % ring.size();
    pick = pts[ring[a]].x > pts[ring[b]].x ? a : b;
    V2 P = pts[ring[pick]];
    // A ring vertex inside triangle M-I-P would hide P: take the one closest in angle.
    double bestAngle = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < ring.size(); ++i) {
      V2 q = pts[ring[i]];
      if (i == pick || q.x < M.x) continue;
      bool inside = P.y >= M.y ? InTriangle(q, M, I, P) : InTriangle(q, M, P, I);
      if (!inside) continue;
      double ang = std::atan2(std::fabs(q.y - M.y), q.x - M.x);
      if (ang < bestAngle || (ang == bestAngle && q.x < pts[ring[pick]].x))
        bestAngle = ang, pick = i;
    }
  }
  std::vector<uint32_t> joined(ring.begin(), ring.begin() + pick + 1);
  for (uint32_t k = 0; k <= holeCount; ++k)
    joined.push_back(holeStart + (m - holeStart + k) % holeCount);
  joined.push_back(ring[pick]);
  joined.insert(joined.end(), ring.begin() + pick + 1, ring.end());
  ring.swap(joined);
}

}  // namespace

Triangulation Triangulate(const Region& region) {
  Triangulation t;
  t.points = region.outer;
  std::vector<uint32_t> ring(region.outer.size());
  for (uint32_t i = 0; i < ring.size(); ++i) ring[i] = i;
  struct Hole {
    uint32_t start, count;
    double maxX;
  };
  std::vector<Hole> holes;
  for (const Loop& h : region.holes) {
    Hole e{uint32_t(t.points.size()), uint32_t(h.size()), -1e300};
    for (V2 p : h) e.maxX = std::max(e.maxX, p.x);
    t.points.insert(t.points.end(), h.begin(), h.end());
    holes.push_back(e);
  }
  std::sort(holes.begin(), holes.end(),
            [](const Hole& a, const Hole& b) { return a.maxX > b.maxX; });
  for (const Hole& h : holes) Bridge(ring, t.points, h.start, h.count);

  const auto& P = t.points;
  auto isEar = [&](size_t i) {
    size_t n = ring.size();
    uint32_t a = ring[(i + n - 1) % n], b = ring[i], c = ring[(i + 1) % n];
    if (Cross(P[a], P[b], P[c]) <= 0) return false;
    for (size_t k = 0; k < n; ++k) {
      uint32_t q = ring[k];
      if (q == a || q == b || q == c) continue;
      V2 p = P[q];
      if (p == P[a] || p == P[b] || p == P[c]) continue;  // bridge duplicates
      if (InTriangle(p, P[a], P[b], P[c])) return false;
    }
    return true;
  };
  while (ring.size() > 3) {
    size_t n = ring.size(), ear = SIZE_MAX;
    for (size_t i = 0; i < n; ++i)
      if (isEar(i)) {
        ear = i;
        break;
      }
    if (ear == SIZE_MAX) {
      // Rounding left no clean ear: clip the most convex corner so the loop always ends.
      double best = -std::numeric_limits<double>::infinity();
      for (size_t i = 0; i < n; ++i) {
        double c = Cross(P[ring[(i + n - 1) % n]], P[ring[i]], P[ring[(i + 1) % n]]);
        if (c > best) best = c, ear = i;
      }
    }
    uint32_t a = ring[(ear + n - 1) % n], b = ring[ear], c = ring[(ear + 1) % n];
    if (Cross(P[a], P[b], P[c]) > 0) t.indices.insert(t.indices.end(), {a, b, c});
    ring.erase(ring.begin() + ear);
  }
  if (ring.size() == 3 && Cross(P[ring[0]], P[ring[1]], P[ring[2]]) > 0)
    t.indices.insert(t.indices.end(), {ring[0], ring[1], ring[2]});
  return t;
}

}  // namespace assetgen
