// runtime/core/ui_draw_list.h: what the canvas hands the renderer each frame.
//
// Rules:
// - Coordinates are screen pixels, origin top-left; colours are premultiplied-free RGBA8
//   (0xAABBGGRR little-endian bytes r, g, b, a).
// - Commands are drawn in order over the 3D scene, alpha-blended, each clipped to `clip` when
//   `clipped` is set. A null texture means plain white.
// - The provider rebuilds the list only when something changed and bumps `version` then.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math.h"
#include "engine/texture.h"

namespace rt {

struct UiVertex {
  float x, y;
  float u, v;
  uint32_t rgba;
};

struct UiDrawCommand {
  const engine::Texture* texture = nullptr;
  enum class Material : uint8_t { Normal, Grey, Text } material = Material::Normal;
  bool clipped = false;
  engine::Rect clip{};
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
};

struct UiDrawList {
  std::vector<UiVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<UiDrawCommand> commands;
  uint64_t version = 0;
  void Clear() {
    vertices.clear();
    indices.clear();
    commands.clear();
  }
};

class UiDrawListProvider {
 public:
  virtual ~UiDrawListProvider() = default;
  // The list for a screen of that size; valid until the next call.
  virtual const UiDrawList& DrawList(int screenWidth, int screenHeight) = 0;
};

// The one provider the renderer draws (the canvas system); null when there is none.
void SetUiDrawListProvider(UiDrawListProvider* provider);
UiDrawListProvider* GetUiDrawListProvider();

}  // namespace rt
