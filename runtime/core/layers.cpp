#include "engine/layers.h"

#include <array>

namespace engine {

namespace {
const std::array<const char*, 32>& Names() {
  static const std::array<const char*, 32> names = [] {
    std::array<const char*, 32> n{};
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    n[8] = "TargetObj";
    n[9] = "Platform";
    n[10] = "Mask";
    return n;
  }();
  return names;
}
}  // namespace

int Layers::NameToLayer(std::string_view name) {
  const auto& n = Names();
  for (int i = 0; i < 32; ++i)
    if (n[i] && name == n[i]) return i;
  return -1;
}

std::string Layers::LayerToName(int layer) {
  if (layer < 0 || layer >= 32 || !Names()[layer]) return {};
  return Names()[layer];
}

uint32_t Layers::Mask(std::string_view name) {
  int l = NameToLayer(name);
  return l < 0 ? 0u : (1u << l);
}

}  // namespace engine
