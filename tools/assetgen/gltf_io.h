// tools/assetgen/gltf_io.h: meshes as glTF 2.0 binary (.glb) with the texture embedded, so any
// 3D tool opens them and a modelled object can replace a generated one.
#pragma once

#include <optional>
#include <string>

#include "tools/assetgen/image.h"
#include "tools/assetgen/mesh.h"

namespace assetgen {

// One node, one mesh, one primitive (positions, normals, texture coordinates, 32-bit indices)
// and one material whose base colour is the PNG `texturePng`.
std::string EncodeGlb(const Mesh& mesh, const std::string& texturePng, const std::string& name);

// A mesh with its texture and the resource path it is written to.
struct MeshAsset {
  std::string meshPath;
  Mesh mesh;
  Image texture;
};

struct GlbContents {
  Mesh mesh;
  Image texture;
};
// Reads what EncodeGlb writes (the first primitive of the first mesh); nullopt on bad data.
std::optional<GlbContents> DecodeGlb(const std::string& bytes);

}  // namespace assetgen
