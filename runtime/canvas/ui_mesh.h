// runtime/canvas/ui_mesh.h: geometry a graphic builds in its local rect space (y-up), before
// the canvas maps it to screen pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math.h"
#include "engine/texture.h"
#include "runtime/core/ui_draw_list.h"

namespace rt {
uint32_t PackColor(engine::Color c);  // to the draw list's RGBA8
engine::Color UnpackColor(uint32_t rgba);
}  // namespace rt

namespace engine {

struct UiMesh {
  using Material = rt::UiDrawCommand::Material;
  struct Part {
    const Texture* texture = nullptr;
    Material material = Material::Normal;
    uint32_t firstIndex = 0;
  };
  std::vector<rt::UiVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<Part> parts;  // each runs to the next part's first index

  void Clear() {
    vertices.clear();
    indices.clear();
    parts.clear();
  }
  // Geometry added from now on uses this texture and material.
  void Use(const Texture* texture, Material material);
  // A quad over `pos` (local, y-up) with texture coordinates `uv` (0..1, y from the top).
  void AddQuad(const Rect& pos, const Rect& uv, uint32_t rgba);
  uint32_t AddVertex(Vec2 p, Vec2 uv, uint32_t rgba);
  void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
  int quadCount() const { return static_cast<int>(indices.size() / 6); }
};

}  // namespace engine
