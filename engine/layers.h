// engine/layers.h: named layers (0..31). The engine names its own: 0 "Default",
// 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI". Game code names the rest it uses
// with Layers::Register.
//
// Rules:
// - Register at static initialisation (like behaviours, engine/registry.h), so the names are
//   known before any scene or template uses them; the registering library is linked whole.
// - Naming a layer again with the name it has is fine. A number outside 0..31, a layer that has
//   another name, or a name that another layer has is refused: false, with a warning on stderr.
// - Look-ups are by exact name.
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
  static bool Register(int layer, std::string_view name);
  static constexpr uint32_t kAll = 0xffffffffu;
};

}  // namespace engine
