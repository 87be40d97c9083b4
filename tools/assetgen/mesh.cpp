#include "tools/assetgen/mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>

#include "tools/assetgen/triangulate.h"

namespace assetgen {

void Mesh::Bounds(float mn[3], float mx[3]) const {
  for (int k = 0; k < 3; ++k) mn[k] = 1e30f, mx[k] = -1e30f;
  for (const Vertex& v : vertices)
    for (int k = 0; k < 3; ++k)
      mn[k] = std::min(mn[k], v.pos[k]), mx[k] = std::max(mx[k], v.pos[k]);
}

namespace {

Vertex MakeVertex(float x, float y, float z, float nx, float ny, float nz, float u, float v) {
  return Vertex{{x, y, z}, {nx, ny, nz}, {u, v}};
}

// The direction into the picture at a corner, between the normals of the edges meeting there.
V2 Bisector(V2 a, V2 b) {
  V2 s{a.x + b.x, a.y + b.y};
  double l = std::hypot(s.x, s.y);
  return l > 1e-9 ? V2{s.x / l, s.y / l} : a;
}

void AddRim(Mesh& m, const Loop& loop, const PictureFrame& f, float half, double inset) {
  size_t n = loop.size();
  // Per-edge outward normals in the plane; loops run counter-clockwise around solid parts
  // (holes clockwise), so the outside is always on the right of the direction of travel.
  std::vector<V2> en(n);
  for (size_t i = 0; i < n; ++i) {
    V2 a = loop[i], b = loop[(i + 1) % n];
    double dx = b.x - a.x, dy = b.y - a.y, l = std::hypot(dx, dy);
    en[i] = l > 0 ? V2{dy / l, -dx / l} : V2{0, 0};
  }
  // The rim's colour is read `inset` pixels inside the outline, where the picture has its own
  // colours rather than the dark, soft edge of the silhouette.
  auto toPiece = [&](V2 p, V2 normal, float& x, float& z, float& u, float& v) {
    x = float((p.x - f.centreX) / f.pixelsPerUnit);
    z = float((p.y - f.centreY) / f.pixelsPerUnit);
    u = float((p.x - normal.x * inset) / f.textureWidth);
    v = float(1.0 - (p.y - normal.y * inset) / f.textureHeight);
  };
  // Smooth where the outline bends gently: the two faces meeting at such a corner share its
  // vertices. Sharp corners stay crisp, with a pair of vertices for each face.
  std::vector<bool> smooth(n);
  for (size_t c = 0; c < n; ++c) {
    V2 a = en[(c + n - 1) % n], b = en[c];
    smooth[c] = a.x * b.x + a.y * b.y > 0.5;
  }
  // Each corner's pair of vertices (top, then bottom) for the face leaving it and for the face
  // reaching it: one pair serves both where the corner is smooth.
  std::vector<uint32_t> leaving(n), reaching(n);
  for (size_t c = 0; c < n; ++c) {
    V2 before = en[(c + n - 1) % n], after = en[c];
    float x, z, u, v;
    toPiece(loop[c], Bisector(before, after), x, z, u, v);
    auto addPair = [&](V2 normal) {
      double l = std::hypot(normal.x, normal.y);
      float nx = float(l > 0 ? normal.x / l : 0), nz = float(l > 0 ? normal.y / l : 0);
      auto first = uint32_t(m.vertices.size());
      m.vertices.push_back(MakeVertex(x, half, z, nx, 0, nz, u, v));
      m.vertices.push_back(MakeVertex(x, -half, z, nx, 0, nz, u, v));
      return first;
    };
    if (smooth[c]) {
      leaving[c] = reaching[c] = addPair({before.x + after.x, before.y + after.y});
    } else {
      reaching[c] = addPair(before);
      leaving[c] = addPair(after);
    }
  }
  for (size_t i = 0; i < n; ++i) {
    uint32_t a = leaving[i], b = reaching[(i + 1) % n];
    // Outward normal (nx, 0, nz) with the edge running along +t: top edge then bottom edge.
    m.indices.insert(m.indices.end(), {a, b, b + 1, a, b + 1, a + 1});
  }
}

// One face of a region's triangulation at height y, facing up or down.
void AddCap(Mesh& m, const Triangulation& t, const PictureFrame& f, float y, bool up) {
  uint32_t base = uint32_t(m.vertices.size());
  for (V2 p : t.points)
    m.vertices.push_back(MakeVertex(
        float((p.x - f.centreX) / f.pixelsPerUnit), y, float((p.y - f.centreY) / f.pixelsPerUnit),
        0, up ? 1.0f : -1.0f, 0, float(p.x / f.textureWidth), float(1.0 - p.y / f.textureHeight)));
  for (size_t k = 0; k + 2 < t.indices.size(); k += 3) {
    uint32_t a = base + t.indices[k], b = base + t.indices[k + 1], c = base + t.indices[k + 2];
    // Counter-clockwise in (x, z) gives a -Y cross product, so the top face flips.
    if (up)
      m.indices.insert(m.indices.end(), {a, c, b});
    else
      m.indices.insert(m.indices.end(), {a, b, c});
  }
}

}  // namespace

Mesh ExtrudeRegions(const std::vector<Region>& regions, const PictureFrame& f, float depth,
                    double rimInset) {
  Mesh m;
  float half = depth / 2;
  for (const Region& r : regions) {
    Triangulation t = Triangulate(r);
    AddCap(m, t, f, half, true);
    AddCap(m, t, f, -half, false);
    AddRim(m, r.outer, f, half, rimInset);
    for (const Loop& h : r.holes) AddRim(m, h, f, half, rimInset);
  }
  return m;
}

Mesh FlatRegions(const std::vector<Region>& regions, const PictureFrame& f) {
  Mesh m;
  for (const Region& r : regions) AddCap(m, Triangulate(r), f, 0, true);
  return m;
}

bool IsClosedSolid(const Mesh& m) {
  std::map<std::array<long, 3>, size_t> corners;
  std::vector<size_t> corner;
  for (const Vertex& v : m.vertices)
    corner.push_back(
        corners
            .emplace(std::array<long, 3>{std::lround(v.pos[0] * 1e5), std::lround(v.pos[1] * 1e5),
                                         std::lround(v.pos[2] * 1e5)},
                     corners.size())
            .first->second);
  std::map<std::pair<size_t, size_t>, int> walked;
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    size_t c[3] = {corner[m.indices[t]], corner[m.indices[t + 1]], corner[m.indices[t + 2]]};
    if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0]) continue;  // a pole: no edge
    for (int k = 0; k < 3; ++k) ++walked[{c[k], c[(k + 1) % 3]}];
  }
  for (const auto& [edge, n] : walked)
    if (n != 1 || !walked.count({edge.second, edge.first})) return false;
  return !walked.empty();
}

Mesh BoxMesh(float sx, float sy, float sz) {
  Mesh m;
  float h[3] = {sx / 2, sy / 2, sz / 2};
  for (int axis = 0; axis < 3; ++axis)
    for (int sign = -1; sign <= 1; sign += 2) {
      int u = (axis + 1) % 3, v = (axis + 2) % 3;
      uint32_t base = uint32_t(m.vertices.size());
      const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      for (const auto& c : corners) {
        Vertex vert{};
        vert.pos[axis] = sign * h[axis];
        vert.pos[u] = c[0] * h[u];
        vert.pos[v] = c[1] * h[v];
        vert.normal[axis] = float(sign);
        vert.uv[0] = (c[0] + 1) / 2;
        vert.uv[1] = (1 - c[1]) / 2;
        m.vertices.push_back(vert);
      }
      // (u, v, axis) is a right-handed triple, so the corner order faces +axis.
      if (sign > 0)
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
      else
        m.indices.insert(m.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    }
  return m;
}

Mesh CylinderMesh(float r, float height, int seg, const float uvSide[4], const float uvCap[4]) {
  Mesh m;
  float hh = height / 2;
  for (int i = 0; i <= seg; ++i) {
    double a = 2 * std::numbers::pi * i / seg;
    float c = float(std::cos(a)), s = float(std::sin(a));
    float u = uvSide[0] + (uvSide[2] - uvSide[0]) * float(i) / seg;
    m.vertices.push_back(MakeVertex(r * c, hh, r * s, c, 0, s, u, uvSide[1]));
    m.vertices.push_back(MakeVertex(r * c, -hh, r * s, c, 0, s, u, uvSide[3]));
  }
  for (int i = 0; i < seg; ++i) {
    uint32_t a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
    m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
  }
  for (int side = 0; side < 2; ++side) {
    float y = side == 0 ? hh : -hh, ny = side == 0 ? 1.f : -1.f;
    uint32_t centre = uint32_t(m.vertices.size());
    float cu = (uvCap[0] + uvCap[2]) / 2, cv = (uvCap[1] + uvCap[3]) / 2;
    float ru = (uvCap[2] - uvCap[0]) / 2, rv = (uvCap[3] - uvCap[1]) / 2;
    m.vertices.push_back(MakeVertex(0, y, 0, 0, ny, 0, cu, cv));
    for (int i = 0; i <= seg; ++i) {
      double a = 2 * std::numbers::pi * i / seg;
      float c = float(std::cos(a)), s = float(std::sin(a));
      m.vertices.push_back(MakeVertex(r * c, y, r * s, 0, ny, 0, cu + ru * c, cv - rv * s));
    }
    for (int i = 0; i < seg; ++i) {
      uint32_t a = centre + 1 + i, b = a + 1;
      if (side == 0)
        m.indices.insert(m.indices.end(), {centre, b, a});
      else
        m.indices.insert(m.indices.end(), {centre, a, b});
    }
  }
  return m;
}

Mesh CapsuleMesh(float r, float cyl, int seg, int rings) {
  Mesh m;
  // Latitude rows from the top pole to the bottom pole; the two hemispheres are pushed apart
  // by the cylinder's half height. Axis along Y.
  int rows = 2 * rings + 1;
  for (int row = 0; row <= rows; ++row) {
    bool upper = row <= rings;
    double lat = upper ? std::numbers::pi / 2 - (std::numbers::pi / 2) * row / rings
                       : -(std::numbers::pi / 2) * (row - rings - 1) / rings;
    float offset = upper ? cyl / 2 : -cyl / 2;
    float cy = float(std::sin(lat)), cr = float(std::cos(lat));
    for (int i = 0; i <= seg; ++i) {
      double a = 2 * std::numbers::pi * i / seg;
      float c = float(std::cos(a)), s = float(std::sin(a));
      m.vertices.push_back(MakeVertex(r * cr * c, r * cy + offset, r * cr * s, cr * c, cy, cr * s,
                                      float(i) / seg, float(row) / rows));
    }
  }
  for (int row = 0; row < rows; ++row)
    for (int i = 0; i < seg; ++i) {
      uint32_t a = row * (seg + 1) + i, b = a + 1, c = a + seg + 1, d = c + 1;
      m.indices.insert(m.indices.end(), {a, b, c, b, d, c});
    }
  return m;
}

}  // namespace assetgen
