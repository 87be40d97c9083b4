#include "tools/assetgen/piece.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "tools/assetgen/hull.h"
#include "tools/assetgen/outline.h"
#include "tools/assetgen/pictures.h"

namespace assetgen {
namespace {

// A quarter turn about X: a primitive built along Y then lies along Z.
void LayAlongZ(Mesh& m) {
  for (Vertex& v : m.vertices) {
    float y = v.pos[1], z = v.pos[2];
    v.pos[1] = -z, v.pos[2] = y;
    float ny = v.normal[1], nz = v.normal[2];
    v.normal[1] = -nz, v.normal[2] = ny;
  }
}

std::vector<std::array<float, 3>> Prism(const Loop& ring, float half) {
  std::vector<std::array<float, 3>> pts;
  for (float y : {half, -half})
    for (V2 p : ring) pts.push_back({float(p.x), y, float(p.y)});
  return pts;
}

// A regular polygon around a circle of radius r (its edges touch the circle).
Loop CircleRing(double r, int n) {
  r /= std::cos(std::numbers::pi / n);
  Loop l;
  for (int i = 0; i < n; ++i)
    l.push_back(
        {r * std::cos(2 * std::numbers::pi * i / n), r * std::sin(2 * std::numbers::pi * i / n)});
  return l;
}

// A darker shade of the picture's mean colour in its top-left corner (outside the silhouette,
// which keeps a margin), for the faces between the two slabs.
void PaintBacking(Image& pic) {
  double r = 0, g = 0, b = 0, n = 0;
  for (const Rgba& c : pic.px)
    if (c.a > 128) r += c.r, g += c.g, b += c.b, ++n;
  if (n == 0) return;
  Rgba shade{uint8_t(r / n * 0.7), uint8_t(g / n * 0.7), uint8_t(b / n * 0.7), 255};
  for (int y = 0; y < kBackingTexels; ++y)
    for (int x = 0; x < kBackingTexels; ++x) pic.at(x, y) = shade;
}

// The faces a camera may see first: the outer faces, then the rims, then the faces between the
// slabs, which lie behind one of the others wherever the two outlines overlap. Drawn in that
// order, the depth test turns the hidden ones away before they are shaded.
void OuterFacesFirst(Mesh& m) {
  auto rank = [&m](size_t t) {
    const Vertex& v = m.vertices[m.indices[t]];
    if (std::fabs(v.normal[1]) < 0.5f) return 1;
    return std::fabs(v.pos[1]) > kPieceDepth / 2 - 1e-4f ? 0 : 2;
  };
  std::vector<size_t> order;
  for (size_t t = 0; t < m.indices.size(); t += 3) order.push_back(t);
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return rank(a) < rank(b); });
  std::vector<uint32_t> indices;
  for (size_t t : order) indices.insert(indices.end(), &m.indices[t], &m.indices[t] + 3);
  m.indices = std::move(indices);
}

// Two slabs of half the thickness back to back; the back one is the front turned over about the
// picture's upright axis. A solid extrusion would show the picture mirrored on its back (a "Z"
// reads "S"); this way either face reads the right way round, letters and digits included.
// Where the outlines differ (a letter's front and its turned-over back), the faces between the
// slabs show: they take the backing colour kept in the picture's corner.
// The slabs overlap by a hair rather than touch: where the two outlines meet, a shared edge would
// join four faces, and the piece would no longer be a closed solid whose back faces the renderer
// may skip.
Mesh TwoSidedPiece(const std::vector<Region>& regions, const PictureFrame& f) {
  constexpr float kSlabOverlap = 0.001f;
  Mesh front = ExtrudeRegions(regions, f, (kPieceDepth + kSlabOverlap) / 2, kRimInset);
  const float backing[2] = {float(kBackingTexels) / 2 / f.textureWidth,
                            float(kBackingTexels) / 2 / f.textureHeight};
  for (Vertex& v : front.vertices) {
    if (v.normal[1] < -0.5f) v.uv[0] = backing[0], v.uv[1] = backing[1];
    v.pos[1] += (kPieceDepth - kSlabOverlap) / 4;
  }
  Mesh m = front;
  const uint32_t base = uint32_t(m.vertices.size());
  for (Vertex v : front.vertices) {
    // Half a turn about Z keeps the winding: (x, y, z) -> (-x, -y, z).
    v.pos[0] = -v.pos[0], v.pos[1] = -v.pos[1];
    v.normal[0] = -v.normal[0], v.normal[1] = -v.normal[1];
    m.vertices.push_back(v);
  }
  for (uint32_t i : front.indices) m.indices.push_back(base + i);
  OuterFacesFirst(m);
  return m;
}

// How much of the silhouette its mirror image covers (intersection over union).
double MirrorOverlap(const Image& pic, double centreX) {
  long both = 0, either = 0;
  for (int y = 0; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x) {
      long mx = std::lround(2 * centreX - x - 1);
      bool a = pic.at(x, y).a > 128;
      bool b = mx >= 0 && mx < pic.width && pic.at(int(mx), y).a > 128;
      both += a && b;
      either += a || b;
    }
  return either ? double(both) / double(either) : 1;
}

// A nearly symmetric silhouette looks the same turned over, so one slab serves: its back face
// takes the picture mirrored, which reads the right way round from behind. Half the faces of
// two slabs, which a software renderer feels.
Mesh OneSlabMirroredBack(const std::vector<Region>& regions, const PictureFrame& f) {
  Mesh m = ExtrudeRegions(regions, f, kPieceDepth, kRimInset);
  const float mirror = float(2 * f.centreX / f.textureWidth);
  for (Vertex& v : m.vertices)
    if (v.normal[1] < -0.5f) v.uv[0] = mirror - v.uv[0];
  return m;
}

Piece BuildShape(const CatalogueEntry& e) {
  Piece p;
  p.entry = &e;
  p.texture = PrimitiveTexture(e.colour);
  const float side[4] = {0.0f, 0.0f, 0.5f, 1.0f}, cap[4] = {0.5f, 0.0f, 1.0f, 1.0f};
  if (e.value == "cube") {
    float s = 0.4f;
    p.mesh = BoxMesh(s, s, s);
    for (Vertex& v : p.mesh.vertices) v.uv[0] = 0.5f + v.uv[0] * 0.5f;
    for (float x : {-s / 2, s / 2})
      for (float y : {-s / 2, s / 2})
        for (float z : {-s / 2, s / 2}) p.hull.push_back({x, y, z});
  } else if (e.value == "cylinder") {
    float r = 0.13f, len = kPieceSize;
    p.mesh = CylinderMesh(r, len, 32, side, cap);
    LayAlongZ(p.mesh);
    for (V2 q : CircleRing(r, 8))
      for (float z : {len / 2, -len / 2}) p.hull.push_back({float(q.x), float(q.y), z});
  } else if (e.value == "disc") {
    float r = 0.24f, h = 0.12f;
    p.mesh = CylinderMesh(r, h, 40, side, cap);
    p.hull = Prism(CircleRing(r, 8), h / 2);
  } else {  // capsule
    float r = 0.12f, cyl = kPieceSize - 2 * r;
    p.mesh = CapsuleMesh(r, cyl, 28, 8);
    LayAlongZ(p.mesh);
    // A square prism with chamfered ends, the chamfers touching the end spheres.
    const float t = float(std::tan(std::numbers::pi / 8));
    for (float end : {1.0f, -1.0f})
      for (auto [w, z] : {std::pair{r, cyl / 2 + t * r}, std::pair{t * r, cyl / 2 + r}})
        for (auto [sx, sy] :
             {std::pair{1, 1}, std::pair{-1, 1}, std::pair{-1, -1}, std::pair{1, -1}})
          p.hull.push_back({sx * w, sy * w, end * z});
  }
  return p;
}

}  // namespace

Piece BuildPiece(const CatalogueEntry& e, const Fonts& fonts) {
  if (e.kind == "shape") return BuildShape(e);
  Piece p;
  p.entry = &e;
  p.texture = PictureFor(e, fonts);
  if (p.texture.empty())
    throw std::runtime_error("no picture for " + e.name + " (" + e.kind + ":" + e.value + ")");
  // The collider and the piece's frame follow the close outline; the mesh a looser one, within
  // a pixel and a half of the picture's edge, which halves its triangles: at the size a piece is
  // seen, no one tells them apart, and a software renderer sets up every triangle.
  std::vector<Region> regions = TraceRegions(p.texture);
  if (regions.empty()) throw std::runtime_error("empty silhouette for " + e.name);
  TraceOptions loose;
  loose.simplify = kMeshOutlineTolerance;
  std::vector<Region> meshRegions = TraceRegions(p.texture, loose);
  // The mesh carries the shape; the texture is opaque so faint parts (glass, wrappers) show
  // their colour rather than whatever lies behind.
  const Image silhouette = p.texture;
  PaintBacking(p.texture);
  for (Rgba& px : p.texture.px) px.a = 255;
  double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
  std::vector<V2> outline;
  for (const Region& r : regions)
    for (V2 q : r.outer) {
      x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x),
      y1 = std::max(y1, q.y);
      outline.push_back(q);
    }
  PictureFrame f;
  f.pixelsPerUnit = std::max(x1 - x0, y1 - y0) / kPieceSize;
  f.centreX = (x0 + x1) / 2;
  f.centreY = (y0 + y1) / 2;
  f.textureWidth = p.texture.width;
  f.textureHeight = p.texture.height;
  const bool oneSlab = MirrorOverlap(silhouette, f.centreX) >= kSymmetricOverlap;
  auto build = [&](const std::vector<Region>& r) {
    return oneSlab ? OneSlabMirroredBack(r, f) : TwoSidedPiece(r, f);
  };
  p.mesh = build(meshRegions);
  // A looser outline can bring a hole so near the edge that its faces no longer close up.
  if (!IsClosedSolid(p.mesh)) p.mesh = build(regions);
  // The back is the front mirrored, so the collider holds both outlines.
  for (size_t i = 0, n = outline.size(); i < n; ++i)
    outline.push_back({2 * f.centreX - outline[i].x, outline[i].y});
  Loop hull = ReduceHull(ConvexHull(outline), kMaxHullPoints / 2);
  for (V2& q : hull) q = {(q.x - f.centreX) / f.pixelsPerUnit, (q.y - f.centreY) / f.pixelsPerUnit};
  p.hull = Prism(hull, kPieceDepth / 2);
  return p;
}

std::string MeshPath(const CatalogueEntry& e) { return "Meshes/" + e.name + ".glb"; }
std::string TexturePath(const CatalogueEntry& e) { return "Textures/Target/" + e.name + ".png"; }
std::string TemplatePath(const CatalogueEntry& e) { return "Target/" + e.category + "/" + e.name; }

nlohmann::ordered_json PieceTemplate(const Piece& p) {
  using J = nlohmann::ordered_json;
  J points = J::array();
  auto round4 = [](float v) { return std::round(double(v) * 1e4) / 1e4; };
  for (const auto& q : p.hull) points.push_back({round4(q[0]), round4(q[1]), round4(q[2])});
  J collider = {{"type", "HullCollider"}, {"points", points}, {"enabled", true}, {"friction", 0.6}};
  J renderer = {
      {"type", "MeshRenderer"}, {"mesh", MeshPath(*p.entry)}, {"texture", TexturePath(*p.entry)},
      {"color", {1, 1, 1, 1}},  {"castShadows", true},        {"receiveShadows", true}};
  J model = {{"name", "Model"}, {"layer", "TargetObj"}, {"components", J::array({renderer})}};
  return J{{"name", p.entry->name},
           {"layer", "TargetObj"},
           {"components", J::array({collider})},
           {"children", J::array({model})}};
}

}  // namespace assetgen
