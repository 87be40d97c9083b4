// engine/layers.h: named layers (0..31). Built in: 0 "Default", 1 "TransparentFX",
// 2 "Ignore Raycast", 4 "Water", 5 "UI", 8 "TargetObj", 9 "Platform", 10 "Mask".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class Layers {
 public:
  static int NameToLayer(std::string_view name);  // -1 when unknown
  static std::string LayerToName(int layer);      // "" when unnamed
  static uint32_t Mask(std::string_view name);    // 0 when unknown
  static constexpr uint32_t kAll = 0xffffffffu;
};

}  // namespace engine
