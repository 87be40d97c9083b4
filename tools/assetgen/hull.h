// tools/assetgen/hull.h: the convex collider of a piece, from its outline.
#pragma once

#include <vector>

#include "tools/assetgen/outline.h"

namespace assetgen {

// Convex hull, counter-clockwise, without collinear points.
Loop ConvexHull(std::vector<V2> pts);
// Drops hull corners one by one, each time the one whose removal loses the least area, until
// at most `maxPoints` remain, then pushes each edge out just far enough that the result holds
// the whole original hull again (a collider must not let parts of the picture sink into others).
Loop ReduceHull(Loop hull, size_t maxPoints);

}  // namespace assetgen
