// tools/assetgen/triangulate.h: triangles for the faces of a silhouette (polygon with holes).
//
// Holes are joined to the outer loop by bridge edges, then ears are clipped. Triangles come
// out counter-clockwise (y up) as index triples into `points`, which holds the outer loop's
// points followed by each hole's.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/assetgen/outline.h"

namespace assetgen {

struct Triangulation {
  std::vector<V2> points;
  std::vector<uint32_t> indices;
};

Triangulation Triangulate(const Region& region);

}  // namespace assetgen
