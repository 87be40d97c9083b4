// tools/assetgen/piece.h: one catalogue kind as a 3D piece: picture, mesh, convex collider
// and its template "Target/<category>/<name>".
#pragma once

#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tools/assetgen/catalogue.h"
#include "tools/assetgen/fonts.h"
#include "tools/assetgen/image.h"
#include "tools/assetgen/mesh.h"

namespace assetgen {

inline constexpr float kPieceSize = 0.5f;    // longest side of a piece before the board's scale
inline constexpr float kPieceDepth = 0.14f;  // thick enough to read when it lies on its edge
inline constexpr double kRimInset = 8;       // picture pixels: the rim shows the piece's colours
inline constexpr size_t kMaxHullPoints = 16;
inline constexpr double kMeshOutlineTolerance = 1.4;  // picture pixels the mesh's outline may stray
inline constexpr int kBackingTexels = 4;  // corner block of the picture holding the backing colour
// When a silhouette's mirror image covers this much of it, one slab will do for both faces.
inline constexpr double kSymmetricOverlap = 0.9;

struct Piece {
  const CatalogueEntry* entry = nullptr;
  Image texture;
  Mesh mesh;
  std::vector<std::array<float, 3>> hull;  // collider points in the template root's space
};

// Throws std::runtime_error naming the entry when its picture cannot be made.
Piece BuildPiece(const CatalogueEntry& e, const Fonts& fonts);

std::string MeshPath(const CatalogueEntry& e);      // "Meshes/<name>.glb"
std::string TexturePath(const CatalogueEntry& e);   // "Textures/Target/<name>.png"
std::string TemplatePath(const CatalogueEntry& e);  // "Target/<category>/<name>"
// Root with the hull collider on layer "TargetObj"; child 0 "Model" carries the mesh.
nlohmann::ordered_json PieceTemplate(const Piece& p);

}  // namespace assetgen
