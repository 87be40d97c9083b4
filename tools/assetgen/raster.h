// tools/assetgen/raster.h: a small software rasteriser to look at pieces without a GPU:
// orthographic, depth-buffered, textured, one directional light plus ambient.
#pragma once

#include "tools/assetgen/image.h"
#include "tools/assetgen/mesh.h"

namespace assetgen {

struct ViewAngles {
  float tiltDeg = 28;   // leans the picture's top away, so the lower rim shows
  float turnDeg = -18;  // turns about the screen's vertical axis, so a side rim shows
};

// Renders the piece as a camera above the board sees it (picture up = screen up), fitted into
// a `size` square with a transparent background, 2x supersampled.
Image RenderPiece(const Mesh& mesh, const Image& texture, int size, ViewAngles view = {});

}  // namespace assetgen
