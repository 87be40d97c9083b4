// engine/render.h: what the 3D renderer draws: meshes, the light, the environment and outline
// highlights; render textures and screenshots.
//
// Rules:
// - Components only describe; the renderer reads them when it draws. Headless, nothing is drawn
//   per frame: only `Renderer::Screenshot` and `Renderer::RenderToTexture` draw, once, on demand.
// - Meshes ("Meshes/x.glb" resources, or built-ins: "builtin:cube" 1 x 1 x 1, "builtin:sphere"
//   diameter 1, "builtin:cylinder" and "builtin:capsule" diameter 1 and 2 tall along Y,
//   "builtin:plane" 10 x 10 facing +Y) and textures are loaded once per path and shared.
// - Colours are linear; textures are sRGB-encoded and decoded when sampled; the output is sRGB.
// - One directional light is the key light (the first enabled one) and casts the shadows; up to
//   two more directional lights (fill lights) and four point lights add to it, without shadows.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/texture.h"

namespace engine {

class Node;
class Camera;

class MeshRenderer : public Behaviour {
 public:
  std::string mesh = "builtin:cube";
  Color color = Color::White();  // multiplies the mesh's own colour and texture
  std::string texture;           // optional resource path overriding the mesh's texture
  bool castShadows = true;
  bool receiveShadows = true;

  void Reflect(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;
};

class Light : public Behaviour {
 public:
  enum Type { Directional = 0, Point = 1 };
  // Template key "lightType" ("type" names the component). Directional lights shine along +Z.
  int type = Directional;
  Color color{1.0f, 0.93f, 0.82f, 1};
  float intensity = 1.1f;
  bool castShadows = true;
  float range = 10;  // point lights

  void Reflect(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;
};

// Hemisphere ambient and rim light for the scene (the first enabled one counts).
class Environment : public Behaviour {
 public:
  Color skyColor{0.62f, 0.76f, 0.95f, 1};
  Color groundColor{0.36f, 0.30f, 0.26f, 1};
  float ambientIntensity = 0.55f;
  Color rimColor{1, 1, 1, 1};
  float rimIntensity = 0.25f;

  void Reflect(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;
};

// An outline drawn around the meshes of a node and its children. It is not hidden by the node
// itself but by whatever stands in front of it.
class OutlineHighlight : public Behaviour {
 public:
  Color color{1, 0.85f, 0.1f, 1};
  float width = 4;  // pixels
  bool flashing = false;
  float flashSpeed = 2;                // flashes per second; the outline fades in and out
  Color flashColor{1, 0.2f, 0.2f, 1};  // the second colour a flash moves towards

  // The colour to draw at `time` seconds (unscaled), alpha included.
  Color ColorAt(double time) const;

  void Reflect(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;
};

// Shortcuts over OutlineHighlight on a node (added when missing).
class Outline {
 public:
  static void Set(Node* node, Color color, float width = 4);
  // Flashes `color` with a period of `period` seconds.
  static void Flash(Node* node, Color color, float period = 0.5f);
  static void Clear(Node* node);  // switches the highlight off (Set or Flash turn it on again)
};

class Renderer {
 public:
  // Draws the current frame off-screen (or reads the window's) at the screen size.
  // nullopt, with `error` set, when no GL is available.
  static std::optional<Image> Screenshot(std::string* error = nullptr);
  // Draws what `camera` sees into a render texture (`Texture(w, h, true)`) and reads the pixels
  // back into `target.pixels()`. False, logged, without GL.
  static bool RenderToTexture(const Camera& camera, Texture& target);
};

}  // namespace engine
