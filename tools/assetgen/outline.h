// tools/assetgen/outline.h: silhouettes of pictures as polygons with holes.
//
// The alpha mask is traced along pixel edges (foreground 4-connected), each loop simplified
// with Douglas-Peucker, holes matched to the outer loop that holds them, and specks dropped.
// Output coordinates are pixels with y up: outer loops counter-clockwise, holes clockwise.
#pragma once

#include <vector>

#include "tools/assetgen/image.h"

namespace assetgen {

struct V2 {
  double x = 0, y = 0;
  bool operator==(const V2&) const = default;
};
using Loop = std::vector<V2>;

struct Region {
  Loop outer;
  std::vector<Loop> holes;
};

double SignedArea(const Loop& l);
bool PointInLoop(const Loop& l, V2 p);

struct TraceOptions {
  int alphaThreshold = 48;    // on the 3x3-smoothed alpha, so faint parts (wrappers, glass) count
  double simplify = 0.9;      // Douglas-Peucker tolerance in pixels
  double minRegionArea = 40;  // smaller islands are dropped (square pixels)
  double minHoleArea = 30;    // smaller holes are filled
};

// Regions of the picture's opaque part, largest first.
std::vector<Region> TraceRegions(const Image& img, const TraceOptions& opt = {});

// Closed-loop Douglas-Peucker; keeps at least 3 points.
Loop SimplifyLoop(const Loop& loop, double tolerance);

}  // namespace assetgen
