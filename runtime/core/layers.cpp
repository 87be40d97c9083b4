/*
 * Keeps one table of 32 layer names and converts between names, indices and bit masks. Register
 * only fills empty slots and refuses a name that another layer has, so a name leads to one layer
 * at most.
 */
#include "engine/layers.h"

#include <array>
#include <cstdio>

namespace engine {

namespace {
constexpr int kLayers = 32;

// The engine's own names; the game adds its own through Layers::Register.
std::array<std::string, kLayers>& Names() {
  // Built on the first call, so the table is ready even when a static initialiser elsewhere
  // registers a layer first.
  static std::array<std::string, kLayers> names = [] {
    std::array<std::string, kLayers> n;
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    return n;
  }();
  return names;
}
}  // namespace

int Layers::NameToLayer(std::string_view name) {
  const auto& n = Names();
  // Unnamed slots hold empty strings, so an empty name would otherwise match the first of them.
  if (name.empty()) return -1;
  for (int i = 0; i < kLayers; ++i)
    if (name == n[i]) return i;
  return -1;
}

std::string Layers::LayerToName(int layer) {
  if (layer < 0 || layer >= kLayers) return {};
  return Names()[layer];
}

uint32_t Layers::Mask(std::string_view name) {
  int l = NameToLayer(name);
  // "UI" is layer 5 and gives 32; an unknown name gives a mask with no bits.
  return l < 0 ? 0u : (1u << l);
}

bool Layers::Register(int layer, std::string_view name) {
  // Registration runs at static initialisation, before the log can be used; stderr can.
  const std::string text(name);
  if (layer < 0 || layer >= kLayers || name.empty()) {
    std::fprintf(stderr, "[warning] layer %d '%s' not registered: layers are 0 to 31 and named\n",
                 layer, text.c_str());
    return false;
  }
  auto& n = Names();
  // Repeating a registration with the same layer and name succeeds without a warning.
  if (n[layer] == name) return true;
  int other = NameToLayer(name);
  if (!n[layer].empty() || other >= 0) {
    std::string why = other >= 0 ? "the name is layer " + std::to_string(other)
                                 : "the layer is '" + n[layer] + "'";
    std::fprintf(stderr, "[warning] layer %d '%s' not registered: %s\n", layer, text.c_str(),
                 why.c_str());
    return false;
  }
  n[layer] = text;
  return true;
}

}  // namespace engine
