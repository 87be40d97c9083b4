/*
 * Draws a mesh into a small picture on the CPU. RenderPiece turns positions and normals into view
 * space, measures their bounds to fit the piece to a canvas of twice the requested size, then
 * fills triangle by triangle against a depth buffer. Pixels that pass the depth test are textured
 * and lit, and the canvas is finally resampled down, which softens the edges.
 */
#include "tools/assetgen/raster.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace assetgen {
namespace {

struct V3 {
  float x, y, z;
};

struct M3 {
  float m[3][3];
  V3 operator*(V3 v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
            m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
  }
  M3 operator*(const M3& o) const {
    M3 r{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) r.m[i][j] += m[i][k] * o.m[k][j];
    return r;
  }
};

M3 RotX(float deg) {
  float a = deg * 3.14159265f / 180, c = std::cos(a), s = std::sin(a);
  return {{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
}
M3 RotY(float deg) {
  float a = deg * 3.14159265f / 180, c = std::cos(a), s = std::sin(a);
  return {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
}

}  // namespace

Image RenderPiece(const Mesh& mesh, const Image& tex, int size, ViewAngles view) {
  // World (x right, y up, z forward) to view (x right, y up, z towards the eye) for a camera
  // above looking down with +Z as screen up.
  const M3 topDown{{{1, 0, 0}, {0, 0, 1}, {0, 1, 0}}};
  // Applied right to left: topDown swaps y and z, then the tilt, then the turn, so the turn is
  // about the screen's vertical axis. A tilt of 28 takes the view point (0, 1, 0) to about (0,
  // 0.88, -0.47), away from the eye.
  const M3 m = RotY(view.turnDeg) * RotX(-view.tiltDeg) * topDown;
  std::vector<V3> p(mesh.vertices.size()), n(mesh.vertices.size());
  float mn[2] = {1e30f, 1e30f}, mx[2] = {-1e30f, -1e30f};
  for (size_t i = 0; i < p.size(); ++i) {
    const Vertex& v = mesh.vertices[i];
    p[i] = m * V3{v.pos[0], v.pos[1], v.pos[2]};
    n[i] = m * V3{v.normal[0], v.normal[1], v.normal[2]};
    mn[0] = std::min(mn[0], p[i].x), mx[0] = std::max(mx[0], p[i].x);
    mn[1] = std::min(mn[1], p[i].y), mx[1] = std::max(mx[1], p[i].y);
  }
  int ss = size * 2;
  Image hi(ss, ss);
  // An empty mesh has no bounds to fit, so it leaves here as a transparent picture.
  if (p.empty()) return Resample(hi, size, size);
  float extent = std::max(mx[0] - mn[0], mx[1] - mn[1]);
  // The larger extent takes 90% of the canvas: for size 256 that is 460.8 of 512 pixels, with 25.6
  // free on either side. The floor keeps a mesh of no extent from dividing by zero.
  float scale = ss * 0.9f / std::max(extent, 1e-6f);
  float cx = (mn[0] + mx[0]) / 2, cy = (mn[1] + mx[1]) / 2;
  // Larger z is nearer the eye, so the buffer starts at minus infinity and the first surface at a
  // pixel passes.
  std::vector<float> depth(size_t(ss) * ss, -std::numeric_limits<float>::infinity());
  const V3 light = [] {
    V3 l{-0.45f, 0.6f, 0.65f};
    float len = std::sqrt(l.x * l.x + l.y * l.y + l.z * l.z);
    return V3{l.x / len, l.y / len, l.z / len};
  }();
  auto sx = [&](const V3& v) { return (v.x - cx) * scale + ss / 2.0f; };
  // View y goes up while image rows go down, hence the subtraction.
  auto sy = [&](const V3& v) { return ss / 2.0f - (v.y - cy) * scale; };

  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    uint32_t ia = mesh.indices[t], ib = mesh.indices[t + 1], ic = mesh.indices[t + 2];
    float ax = sx(p[ia]), ay = sy(p[ia]), bx = sx(p[ib]), by = sy(p[ib]), qx = sx(p[ic]),
          qy = sy(p[ic]);
    // Twice the signed area. Dividing by it makes the weights positive inside for either winding,
    // so back faces are drawn too and only depth hides them. Slivers near zero are skipped before
    // the division.
    float area = (bx - ax) * (qy - ay) - (by - ay) * (qx - ax);
    if (std::fabs(area) < 1e-8f) continue;
    int x0 = std::max(0, int(std::floor(std::min({ax, bx, qx}))));
    int x1 = std::min(ss - 1, int(std::ceil(std::max({ax, bx, qx}))));
    int y0 = std::max(0, int(std::floor(std::min({ay, by, qy}))));
    int y1 = std::min(ss - 1, int(std::ceil(std::max({ay, by, qy}))));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        float px = x + 0.5f, py = y + 0.5f;
        float w0 = ((bx - px) * (qy - py) - (by - py) * (qx - px)) / area;
        float w1 = ((qx - px) * (ay - py) - (qy - py) * (ax - px)) / area;
        float w2 = 1 - w0 - w1;
        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
        float z = w0 * p[ia].z + w1 * p[ib].z + w2 * p[ic].z;
        float& d = depth[size_t(y) * ss + x];
        // At equal depth the triangle that comes first in the index list stays.
        if (z <= d) continue;
        d = z;
        const Vertex &va = mesh.vertices[ia], &vb = mesh.vertices[ib], &vc = mesh.vertices[ic];
        float u = w0 * va.uv[0] + w1 * vb.uv[0] + w2 * vc.uv[0];
        float v = w0 * va.uv[1] + w1 * vb.uv[1] + w2 * vc.uv[1];
        V3 nn{w0 * n[ia].x + w1 * n[ib].x + w2 * n[ic].x,
              w0 * n[ia].y + w1 * n[ib].y + w2 * n[ic].y,
              w0 * n[ia].z + w1 * n[ib].z + w2 * n[ic].z};
        float len = std::sqrt(nn.x * nn.x + nn.y * nn.y + nn.z * nn.z);
        // Blending unit normals shortens them: halfway between two at right angles the length is
        // about 0.71, which would darken the shading.
        if (len > 0) nn = {nn.x / len, nn.y / len, nn.z / len};
        float diffuse = std::max(0.0f, nn.x * light.x + nn.y * light.y + nn.z * light.z);
        // Blinn highlight towards a viewer on +z.
        V3 h{light.x, light.y, light.z + 1};
        float hl = std::sqrt(h.x * h.x + h.y * h.y + h.z * h.z);
        float spec =
            std::pow(std::max(0.0f, (nn.x * h.x + nn.y * h.y + nn.z * h.z) / hl), 40.0f) * 0.25f;
        // Brightness runs from 0.42 in shadow to 1.04 facing the light, so a channel of 255 can
        // pass the byte range even without the highlight; the clamp below prevents wrapping.
        float k = 0.42f + 0.62f * diffuse;
        Rgba c = tex.empty() ? Rgba{200, 200, 200, 255} : SampleBilinear(tex, u, v);
        auto ch = [&](uint8_t col) {
          return uint8_t(std::clamp(col * k + 255 * spec, 0.0f, 255.0f));
        };
        hi.at(x, y) = {ch(c.r), ch(c.g), ch(c.b), 255};
      }
  }
  return Resample(hi, size, size);
}

}  // namespace assetgen
