// tools/assetgen/mesh.h: triangle meshes of the catalogue pieces.
//
// A piece lies in the XZ plane (picture right = +X, picture up = +Z) with its thickness along
// Y: seen from a camera above looking down, the front picture reads the right way round.
// Triangles are wound so that (b - a) x (c - a) points out of the surface.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/assetgen/outline.h"

namespace assetgen {

struct Vertex {
  float pos[3];
  float normal[3];
  float uv[2];  // v down, as in the picture
};

struct Mesh {
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
  void Bounds(float mn[3], float mx[3]) const;
};

// Maps picture pixels (y up, the tracer's space) to piece coordinates and texture coordinates.
struct PictureFrame {
  double pixelsPerUnit = 1;
  double centreX = 0, centreY = 0;  // picture pixel at the piece's origin
  int textureWidth = 1, textureHeight = 1;
};

// Front and back faces from the regions' triangulations and a rim around every loop, with
// normals smoothed along the rim. The rim takes the picture's colour `rimInset` pixels inside
// the outline (0: the colour of the edge itself).
Mesh ExtrudeRegions(const std::vector<Region>& regions, const PictureFrame& frame, float depth,
                    double rimInset = 0);
// The regions' upper face alone, at y = 0: a decal seen only from above, with no rim or back.
Mesh FlatRegions(const std::vector<Region>& regions, const PictureFrame& frame);

// True when every edge between two corners (vertices at one position count as one corner) is
// walked once each way: a closed solid, whose back faces a renderer may cull.
bool IsClosedSolid(const Mesh& m);

// Coloured primitives; `uvCap` and `uvSide` are texture rectangles [u0, v0, u1, v1].
Mesh BoxMesh(float sx, float sy, float sz);
Mesh CylinderMesh(float radius, float height, int segments, const float uvSide[4],
                  const float uvCap[4]);
Mesh CapsuleMesh(float radius, float cylinderHeight, int segments, int rings);

}  // namespace assetgen
