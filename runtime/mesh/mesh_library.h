// runtime/mesh/mesh_library.h: CPU meshes by path, loaded once and shared.
//
// "builtin:cube" (1 x 1 x 1), "builtin:sphere" (diameter 1), "builtin:cylinder" and
// "builtin:capsule" (diameter 1, height 2, along Y), "builtin:plane" (10 x 10, facing +Y), or a
// glTF binary resource ("Meshes/x.glb"): every triangle primitive of its default scene, with the
// node transforms applied, and the first material's base colour and texture.
//
// No GL here: the renderer uploads these meshes, physics builds hull shapes from their vertices.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/texture.h"

namespace engine {
class Node;
}

namespace rt {

struct MeshVertex {
  engine::Vec3 position;
  engine::Vec3 normal;
  engine::Vec2 uv;
};

struct MeshData {
  uint64_t id = 0;
  std::string path;
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;
  engine::Vec3 boundsMin{}, boundsMax{};
  engine::Color baseColor = engine::Color::White();
  engine::TexturePtr texture;  // may be null
  // Every edge is shared by exactly two triangles running it in opposite directions, and the
  // triangles face outwards (counter-clockwise seen from outside): back faces are never seen.
  bool closed = false;
};
using MeshPtr = std::shared_ptr<const MeshData>;

// Null (and logged once per path) when the path is unknown or the file is missing; a file that
// is there but bad (broken, hostile, too large) is logged and answered with the built-in cube.
MeshPtr LoadMesh(std::string_view path);
// The reader behind LoadMesh for the bytes of one .glb file; nullopt (and logged) when bad.
// `origin` names the file in messages and is the folder that relative "uri"s are read from.
std::optional<MeshData> ReadGlb(std::string_view bytes, const std::string& origin);
// Builds a mesh from parts (tests, generated shapes); computes bounds and gives it an id.
MeshPtr MakeMesh(std::string path, std::vector<MeshVertex> vertices, std::vector<uint32_t> indices);

// The mesh path a node draws, empty when it draws none. The renderer sets the lookup (its mesh
// renderer holds the path); physics asks it for hull colliders that name no mesh of their own.
using NodeMeshPath = std::function<std::string(const engine::Node&)>;
void SetNodeMeshPath(NodeMeshPath lookup);
std::string NodeMeshPathOf(const engine::Node& node);

}  // namespace rt
