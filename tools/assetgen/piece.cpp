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
  std::vector<Region> regions = TraceRegions(p.texture);
  if (regions.empty()) throw std::runtime_error("empty silhouette for " + e.name);
  // The mesh carries the shape; the texture is opaque so faint parts (glass, wrappers) show
  // their colour rather than whatever lies behind.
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
  p.mesh = ExtrudeRegions(regions, f, kPieceDepth);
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
