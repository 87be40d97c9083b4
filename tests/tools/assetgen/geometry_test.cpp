// Silhouette tracing, triangulation and hull reduction on small hand-made masks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "tools/assetgen/hull.h"
#include "tools/assetgen/mesh.h"
#include "tools/assetgen/outline.h"
#include "tools/assetgen/triangulate.h"

namespace assetgen {
namespace {

// A picture from rows of '#' (opaque) and '.' (clear); each character is `scale` pixels.
Image FromArt(const std::vector<std::string>& rows, int scale) {
  Image img(int(rows[0].size()) * scale, int(rows.size()) * scale);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      if (rows[y / scale][x / scale] == '#') img.at(x, y) = {200, 100, 50, 255};
  return img;
}

double TriangleArea(const Triangulation& t) {
  double a = 0;
  for (size_t i = 0; i + 2 < t.indices.size(); i += 3) {
    V2 p = t.points[t.indices[i]], q = t.points[t.indices[i + 1]], r = t.points[t.indices[i + 2]];
    a += ((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x)) / 2;
  }
  return a;
}

double RegionArea(const Region& r) {
  double a = SignedArea(r.outer);
  for (const Loop& h : r.holes) a += SignedArea(h);  // holes run clockwise: negative
  return a;
}

struct ArtCase {
  const char* name;
  std::vector<std::string> art;
  size_t regions;
  size_t holes;  // in the largest region
};

void PrintTo(const ArtCase& c, std::ostream* os) { *os << c.name; }

class TraceCase : public ::testing::TestWithParam<ArtCase> {};

TEST_P(TraceCase, RegionsHolesAndTrianglesCoverTheShape) {
  const ArtCase& c = GetParam();
  Image img = FromArt(c.art, 10);
  std::vector<Region> regions = TraceRegions(img);
  ASSERT_EQ(regions.size(), c.regions);
  EXPECT_EQ(regions[0].holes.size(), c.holes);
  double opaque = 0;
  for (const Rgba& p : img.px) opaque += p.a > 0;
  double traced = 0;
  for (const Region& r : regions) {
    EXPECT_GT(SignedArea(r.outer), 0) << "outer loops run counter-clockwise";
    for (const Loop& h : r.holes) EXPECT_LT(SignedArea(h), 0) << "holes run clockwise";
    Triangulation t = Triangulate(r);
    // The triangles cover the region exactly once: no overlap, no gap.
    EXPECT_NEAR(TriangleArea(t), RegionArea(r), 1e-6 * RegionArea(r) + 1e-9);
    for (size_t i = 0; i + 2 < t.indices.size(); i += 3) {
      V2 p = t.points[t.indices[i]], q = t.points[t.indices[i + 1]], s = t.points[t.indices[i + 2]];
      EXPECT_GT((q.x - p.x) * (s.y - p.y) - (q.y - p.y) * (s.x - p.x), 0) << "counter-clockwise";
    }
    traced += RegionArea(r);
  }
  // The outline lies within the one-pixel band around the opaque pixels (the smoothing may
  // take that band in; simplification moves edges by less than a pixel).
  double band = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      if (img.at(x, y).a) continue;
      bool near = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) near |= img.clamped(x + dx, y + dy).a > 0;
      band += near;
    }
  EXPECT_LE(std::fabs(traced - opaque), band) << "opaque " << opaque << " traced " << traced;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, TraceCase,
    ::testing::Values(
        ArtCase{"square", {"....", ".##.", ".##.", "...."}, 1, 0},
        ArtCase{"ring", {".....", ".###.", ".#.#.", ".###.", "....."}, 1, 1},
        ArtCase{"two_holes", {".......", ".#####.", ".#.#.#.", ".#####.", "......."}, 1, 2},
        ArtCase{"ell", {"......", ".#....", ".#....", ".####.", "......"}, 1, 0},
        ArtCase{"comb", {".......", ".#.#.#.", ".#.#.#.", ".#####.", "......."}, 1, 0},
        ArtCase{"two_blobs", {"......", ".#..#.", ".#..#.", "......"}, 2, 0},
        // The outline smoothing joins blocks that touch at a corner.
        ArtCase{
            "diagonal_touch", {"......", ".##...", ".##...", "...##.", "...##.", "......"}, 1, 0},
        ArtCase{"nested_island",
                {".......", ".#####.", ".#...#.", ".#.#.#.", ".#...#.", ".#####.", "......."},
                2,
                1}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(Trace, DropsSpecksAndFillsPinholes) {
  Image img = FromArt({"......", ".####.", ".####.", ".####.", "......"}, 10);
  img.at(2, 2) = {0, 0, 0, 255};  // a lone opaque pixel far from the block
  for (int y = 20; y < 22; ++y)
    for (int x = 20; x < 22; ++x) img.at(x, y).a = 0;  // a 2x2 pinhole inside it
  std::vector<Region> regions = TraceRegions(img);
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_TRUE(regions[0].holes.empty());
}

TEST(Trace, EmptyPictureHasNoRegions) { EXPECT_TRUE(TraceRegions(Image(16, 16)).empty()); }

// A red tile with a dark 6-pixel border: with an inset the rim reads red, without it the border.
TEST(Extrude, RimTakesItsColourFromInsideTheOutline) {
  Image pic(64, 64, {20, 20, 20, 255});
  for (int y = 6; y < 58; ++y)
    for (int x = 6; x < 58; ++x) pic.at(x, y) = {230, 40, 30, 255};
  Region square{{{0, 0}, {64, 0}, {64, 64}, {0, 64}}, {}};
  PictureFrame f;
  f.pixelsPerUnit = 64, f.centreX = f.centreY = 32, f.textureWidth = f.textureHeight = 64;
  auto rimRed = [&](double inset) {
    Mesh m = ExtrudeRegions({square}, f, 0.1f, inset);
    int rim = 0, red = 0;
    for (const Vertex& v : m.vertices) {
      if (std::fabs(v.normal[1]) > 0.5f) continue;
      ++rim;
      int x = std::clamp(int(v.uv[0] * 64), 0, 63), y = std::clamp(int(v.uv[1] * 64), 0, 63);
      red += pic.at(x, y).r > 200;
    }
    return rim > 0 && red == rim;
  };
  EXPECT_TRUE(rimRed(10));
  EXPECT_FALSE(rimRed(0));
}

// A box is closed; without one triangle it is open; two boxes meeting along an edge (four faces
// on one edge) are not one closed solid, nor are two copies of one face.
TEST(Extrude, ClosedSolidsAreTold) {
  Mesh box = BoxMesh(1, 1, 1);
  EXPECT_TRUE(IsClosedSolid(box));
  Mesh open = box;
  open.indices.resize(open.indices.size() - 3);
  EXPECT_FALSE(IsClosedSolid(open));
  Mesh pair = box;
  const auto base = uint32_t(pair.vertices.size());
  for (Vertex v : box.vertices) {
    v.pos[0] += 1, v.pos[1] += 1;
    pair.vertices.push_back(v);
  }
  for (uint32_t i : box.indices) pair.indices.push_back(base + i);
  EXPECT_FALSE(IsClosedSolid(pair));
  Mesh doubled = box;
  doubled.indices.insert(doubled.indices.end(), box.indices.begin(), box.indices.begin() + 3);
  EXPECT_FALSE(IsClosedSolid(doubled));
  EXPECT_FALSE(IsClosedSolid(Mesh{}));
}

TEST(Hull, ReducedHullIsConvexInsideAndSmall) {
  std::vector<V2> pts;
  for (int i = 0; i < 60; ++i) {
    double a = i * 2 * 3.14159265358979 / 60;
    pts.push_back({std::cos(a) * (i % 2 ? 10 : 7), std::sin(a) * 5});  // a spiky ellipse
  }
  Loop full = ConvexHull(pts);
  Loop small = ReduceHull(full, 8);
  ASSERT_LE(small.size(), 8u);
  ASSERT_GE(small.size(), 3u);
  double fullArea = SignedArea(full), smallArea = SignedArea(small);
  EXPECT_GE(smallArea, fullArea - 1e-9);
  EXPECT_LT(smallArea, fullArea * 1.25) << "reduction stays close to the shape";
  for (size_t i = 0; i < small.size(); ++i) {
    V2 a = small[i], b = small[(i + 1) % small.size()], c = small[(i + 2) % small.size()];
    EXPECT_GT((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x), 0) << "convex at " << i;
  }
  for (V2 p : pts) {
    for (size_t i = 0; i < small.size(); ++i) {
      V2 a = small[i], b = small[(i + 1) % small.size()];
      EXPECT_GE((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x), -1e-9) << "point outside";
    }
  }
}

TEST(Hull, SmallHullIsKeptAsIs) {
  Loop tri = ConvexHull({{0, 0}, {4, 0}, {0, 3}});
  EXPECT_EQ(ReduceHull(tri, 8), tri);
}

TEST(Hull, CollinearAndRepeatedPointsAreDropped) {
  Loop h = ConvexHull({{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}, {1, 2}});
  EXPECT_EQ(h.size(), 4u);
  EXPECT_DOUBLE_EQ(SignedArea(h), 4.0);
}

}  // namespace
}  // namespace assetgen
