#include "tools/assetgen/scenes.h"

#include <cmath>
#include <numbers>

#include "tools/assetgen/draw2d.h"
#include "tools/assetgen/outline.h"

namespace assetgen {
namespace {

using J = nlohmann::ordered_json;
using L = BoardLayout;

// --- platform meshes ---------------------------------------------------------------------

// The platform's picture space: 128 pixels over the board's depth, origin at the near-left.
constexpr double kPpu = 128.0 / 9.0;
constexpr double kOriginX = -4.5, kOriginZ = -2.5;

V2 ToPicture(double x, double z) { return {(x - kOriginX) * kPpu, (z - kOriginZ) * kPpu}; }

Loop RoundRectLoop(double x0, double z0, double x1, double z1, double r, bool clockwise) {
  Loop l;
  const double cx[4] = {x1 - r, x0 + r, x0 + r, x1 - r}, cz[4] = {z1 - r, z1 - r, z0 + r, z0 + r};
  for (int c = 0; c < 4; ++c)
    for (int k = 0; k <= 6; ++k) {
      double a = std::numbers::pi / 2 * c + std::numbers::pi / 2 * k / 6;
      l.push_back(ToPicture(cx[c] + r * std::cos(a), cz[c] + r * std::sin(a)));
    }
  if (clockwise) std::reverse(l.begin(), l.end());
  return l;
}

PictureFrame PlatformFrame() {
  PictureFrame f;
  f.pixelsPerUnit = kPpu;
  f.centreX = -kOriginX * kPpu;
  f.centreY = -kOriginZ * kPpu;
  f.textureWidth = f.textureHeight = 128;
  return f;
}

void Lift(Mesh& m, float dy) {
  for (Vertex& v : m.vertices) v.pos[1] += dy;
}

constexpr float kOuterMinX = L::kPlatformMinX - L::kWallThickness,
                kOuterMaxX = L::kPlatformMaxX + L::kWallThickness;
constexpr float kOuterMinZ = L::kPlatformMinZ - L::kWallThickness,
                kOuterMaxZ = L::kPlatformMaxZ + L::kWallThickness;
constexpr float kBoardThickness = 0.3f;
// The floor collider is much deeper than the board looks, so a thin piece falling fast from
// the top of the drop range never passes through it within one physics step.
constexpr float kFloorDepth = 2.0f;
constexpr float kWallColliderThickness = 1.0f;

MeshAsset Board() {
  Region r{RoundRectLoop(kOuterMinX, kOuterMinZ, kOuterMaxX, kOuterMaxZ, 0.6, false), {}};
  Mesh m = ExtrudeRegions({r}, PlatformFrame(), kBoardThickness);
  Lift(m, -kBoardThickness / 2);
  Image tex(128, 128, Hex(0xFFF3D6));
  Canvas c(tex);
  // Soft tiles so the board reads as a surface and the eye judges distance on it.
  for (int y = 0; y < 128; y += 16)
    for (int x = 0; x < 128; x += 16)
      c.Fill(RoundRect(x + 1.5f, y + 1.5f, x + 14.5f, y + 14.5f, 4),
             ((x + y) / 16) % 2 ? Hex(0xFFE9BF) : Hex(0xFFF7E3));
  return {"Meshes/Scene/platform_board.glb", m, tex};
}

MeshAsset Walls() {
  Region r{RoundRectLoop(kOuterMinX, kOuterMinZ, kOuterMaxX, kOuterMaxZ, 0.6, false),
           {RoundRectLoop(L::kPlatformMinX, L::kPlatformMinZ, L::kPlatformMaxX, L::kPlatformMaxZ,
                          0.4, true)}};
  Mesh m = ExtrudeRegions({r}, PlatformFrame(), L::kWallHeight);
  Lift(m, L::kWallHeight / 2);
  Image tex(128, 128);
  Canvas c(tex);
  c.Fill(RoundRect(0, 0, 128, 128, 0), VerticalGradient(0, Hex(0xFF9A76), 128, Hex(0xFF7A59)));
  return {"Meshes/Scene/platform_walls.glb", m, tex};
}

// The garden the board stands in: a mint lawn (the camera's clear colour) scattered with daisies
// and clover around the platform and the tray, where the lawn shows. The flowers are flat
// flower-shaped faces, so only they cost any shading (a textured quad under the whole view costs a
// software renderer a large share of the frame), and all of them make one mesh: one draw.
constexpr float kGardenY = -0.6f;

struct FlowerSpot {
  float x, z, size, turn;  // turn: degrees about the vertical
  bool daisy;
};

// The same spots every build.
std::vector<FlowerSpot> GardenSpots() {
  std::vector<FlowerSpot> spots;
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return float(seed >> 8) / float(1 << 24);
  };
  for (int k = 0; spots.size() < 34 && k < 400; ++k) {
    float x = -5.5f + 11 * next(), z = -11.5f + 23 * next(), size = 0.35f + 0.35f * next();
    float turn = 360 * next();
    bool onBoard = x > L::kPlatformMinX - 0.6f && x < L::kPlatformMaxX + 0.6f &&
                   z > L::kPlatformMinZ - 0.6f && z < L::kPlatformMaxZ + 0.6f;
    bool onTray = z > L::kTrayZ * 1.05f - 1.1f && z < L::kTrayZ * 1.05f + 1.1f;
    if (onBoard || onTray) continue;
    spots.push_back({x, z, size, turn, spots.size() % 3 == 0});
  }
  return spots;
}

// A flower drawn into the garden's picture around (cx, 64), 128 pixels across.
void DrawFlower(Canvas& c, float cx, int petals, unsigned petal, unsigned heart) {
  for (int k = 0; k < petals; ++k) {
    float a = 6.2832f * float(k) / float(petals) + 0.3f;
    c.Fill(Circle({cx + 30 * std::cos(a), 64 + 30 * std::sin(a)}, petals > 3 ? 24.0f : 30.0f),
           Hex(petal));
  }
  if (heart) c.Fill(Circle({cx, 64}, 18), Hex(heart));
}

MeshAsset GardenMesh() {
  // The daisy on the picture's left half, the clover on its right.
  Image pic(256, 128);
  Canvas c(pic);
  DrawFlower(c, 64, 6, 0xF6FFF9, 0xFFE08A);
  DrawFlower(c, 192, 3, 0x9EDDB8, 0);
  BleedColours(pic, 4);
  // A flower is a few dozen pixels across on screen: a looser outline than a piece's will do.
  TraceOptions loose;
  loose.simplify = 1.5;
  std::vector<Region> daisy, clover;
  for (Region& r : TraceRegions(pic, loose)) (r.outer[0].x < 128 ? daisy : clover).push_back(r);
  Mesh shapes[2];
  for (int k = 0; k < 2; ++k) {
    PictureFrame f;
    f.pixelsPerUnit = 128;  // one unit across before the spot's size
    f.centreX = k == 0 ? 64 : 192;
    f.centreY = 64;
    f.textureWidth = 256;
    f.textureHeight = 128;
    shapes[k] = FlatRegions(k == 0 ? daisy : clover, f);
  }
  Mesh m;
  for (const FlowerSpot& s : GardenSpots()) {
    const Mesh& shape = shapes[s.daisy ? 0 : 1];
    const auto base = uint32_t(m.vertices.size());
    const float a = s.turn * std::numbers::pi_v<float> / 180, cs = std::cos(a), sn = std::sin(a);
    for (Vertex v : shape.vertices) {
      float x = v.pos[0] * s.size, z = v.pos[2] * s.size;
      v.pos[0] = s.x + x * cs + z * sn;
      v.pos[1] = kGardenY;
      v.pos[2] = s.z - x * sn + z * cs;
      m.vertices.push_back(v);
    }
    for (uint32_t i : shape.indices) m.indices.push_back(base + i);
  }
  for (Rgba& px : pic.px) px.a = 255;
  return {"Meshes/Scene/garden.glb", m, pic};
}

// --- scene nodes -------------------------------------------------------------------------

// Floats as the short decimals they were written as (0.1f, not 0.100000001).
template <size_t N>
J Vec(std::array<float, N> v) {
  J out = J::array();
  for (float c : v) out.push_back(std::round(double(c) * 1e4) / 1e4);
  return out;
}

J Node(const std::string& name, J components = J::array(), J children = J::array()) {
  J n = {{"name", name}};
  if (!components.empty()) n["components"] = std::move(components);
  if (!children.empty()) n["children"] = std::move(children);
  return n;
}

J Rect(std::array<float, 2> anchorMin, std::array<float, 2> anchorMax, std::array<float, 2> pos,
       std::array<float, 2> size) {
  return {{"anchorMin", anchorMin},
          {"anchorMax", anchorMax},
          {"pivot", {0.5, 0.5}},
          {"pos", pos},
          {"size", size}};
}
J FullRect() { return Rect({0, 0}, {1, 1}, {0, 0}, {0, 0}); }

J Box(std::array<float, 3> centre, std::array<float, 3> size, bool enabled = true) {
  return {{"type", "BoxCollider"},
          {"enabled", enabled},
          {"center", Vec(centre)},
          {"size", Vec(size)},
          {"friction", 0.6}};
}

J MainCamera(std::array<float, 4> clear) {
  J n = Node("Main Camera", J::array({{{"type", "Camera"},
                                       {"fieldOfView", L::kFieldOfView},
                                       {"nearClip", 0.3},
                                       {"farClip", 100},
                                       {"clearColor", Vec(clear)},
                                       {"depth", 0},
                                       {"main", true},
                                       {"isUICamera", false}}}));
  n["position"] = {0, L::kCameraHeight, 0};
  n["euler"] = {90, 0, 0};
  return n;
}

J UiCamera() {
  return Node("UICamera", J::array({{{"type", "Camera"},
                                     {"fieldOfView", 60},
                                     {"nearClip", 0.1},
                                     {"farClip", 100},
                                     {"clearColor", {0, 0, 0, 0}},
                                     {"depth", 1},
                                     {"main", false},
                                     {"isUICamera", true}}}));
}

J CanvasComponents() {
  return J::array({{{"type", "Canvas"},
                    {"renderMode", 1},
                    {"sortingOrder", 0},
                    {"camera", {{"ref", "UICamera"}, {"type", "Camera"}}}},
                   {{"type", "CanvasScaler"},
                    {"referenceResolution", {1080, 2340}},
                    {"matchWidthOrHeight", 1}}});
}

J UiNode(const std::string& name, J rect, J components = J::array(), J children = J::array()) {
  J n = Node(name, std::move(components), std::move(children));
  n["layer"] = "UI";
  n["rect"] = std::move(rect);
  return n;
}

// Directional light (the component's light type defaults to directional).
J Light(const std::string& name, std::array<float, 3> euler, std::array<float, 4> colour,
        float intensity, bool shadows) {
  J n = Node(name, J::array({{{"type", "Light"},
                              {"color", Vec(colour)},
                              {"intensity", std::round(intensity * 100) / 100.0},
                              {"castShadows", shadows}}}));
  n["euler"] = Vec(euler);
  return n;
}

J GameLoaderScene() {
  // The loading screen is the UI framework's template; the loader behaviour wires the scene and
  // the splash goes once the scene is up.
  J loading = {{"name", "LoadingScreen"}, {"template", "FrameworkPrefabs/LoadingScreen"}};
  J canvas = UiNode("Canvas", FullRect(), CanvasComponents(), J::array({UiCamera(), loading}));
  return {{"name", "GameLoader"},
          {"roots", J::array({Node("GameLoader", J::array({{{"type", "Lumo.GameLoader"}},
                                                           {{"type", "ToAndorid"}}})),
                              MainCamera({0.45f, 0.78f, 1.0f, 1}), canvas})}};
}

J Renderer(const std::string& mesh, std::array<float, 4> colour = {1, 1, 1, 1},
           bool shadows = true) {
  return {{"type", "MeshRenderer"},
          {"mesh", mesh},
          {"color", Vec(colour)},
          {"castShadows", shadows},
          {"receiveShadows", true}};
}

J Placed(J node, std::array<float, 3> position, std::array<float, 3> scale = {1, 1, 1}) {
  node["position"] = Vec(position);
  if (scale != std::array<float, 3>{1, 1, 1}) node["scale"] = Vec(scale);
  return node;
}

J Garden() {
  return Node("Garden", J::array({{{"type", "MeshRenderer"},
                                   {"mesh", "Meshes/Scene/garden.glb"},
                                   {"color", {1, 1, 1, 1}},
                                   {"castShadows", false},
                                   {"receiveShadows", false}}}));
}

J Platform() {
  const float cx = (L::kPlatformMinX + L::kPlatformMaxX) / 2,
              cz = (L::kPlatformMinZ + L::kPlatformMaxZ) / 2;
  const float w = L::kPlatformMaxX - L::kPlatformMinX, d = L::kPlatformMaxZ - L::kPlatformMinZ;
  // Wall colliders reach higher than the walls look and are thicker too, growing outwards from
  // the inner face: a piece thrown against them in one long step still meets solid wall.
  const float t = kWallColliderThickness, h = 3;
  J walls = J::array({Placed(Node("WallNear", J::array({Box({0, 0, 0}, {w + 2 * t, h, t})})),
                             {cx, h / 2, L::kPlatformMinZ - t / 2}),
                      Placed(Node("WallFar", J::array({Box({0, 0, 0}, {w + 2 * t, h, t})})),
                             {cx, h / 2, L::kPlatformMaxZ + t / 2}),
                      Placed(Node("WallLeft", J::array({Box({0, 0, 0}, {t, h, d})})),
                             {L::kPlatformMinX - t / 2, h / 2, cz}),
                      Placed(Node("WallRight", J::array({Box({0, 0, 0}, {t, h, d})})),
                             {L::kPlatformMaxX + t / 2, h / 2, cz})});
  J children = J::array(
      {Node("Board",
            J::array({Renderer("Meshes/Scene/platform_board.glb", {1, 1, 1, 1}, false),
                      Box({cx, -kFloorDepth / 2, cz}, {w + 2 * t, kFloorDepth, d + 2 * t})})),
       Node("Walls", J::array({Renderer("Meshes/Scene/platform_walls.glb")}), walls)});
  J n = Node("Platform", J::array(), children);
  n["layer"] = "Platform";
  for (auto& c : n["children"]) c["layer"] = "Platform";
  for (auto& c : n["children"][1]["children"]) c["layer"] = "Platform";
  return n;
}

// The tray: seven places in a row in front of the camera, over a dark wooden strip with a
// light slot under each place. The strip lies lower than the places, so it is spread out by the
// camera's perspective: each slot then sits right under its place as the camera sees it.
J Tray() {
  J places = J::array();
  for (int i = 0; i < 7; ++i)
    places.push_back(Placed(Node(std::to_string(i)), {(i - 3) * L::kTraySpacing, 0, 0}));
  return Placed(Node("tuopan", J::array(), places), {0, L::kTrayY, L::kTrayZ});
}

J TrayStrip() {
  const float stripY = L::kTrayY - 0.45f, slotY = 0.07f;
  const float spread = (L::kCameraHeight - stripY - slotY) / (L::kCameraHeight - L::kTrayY);
  J slots = J::array();
  for (int i = 0; i < 7; ++i)
    slots.push_back(
        Placed(Node("Slot" + std::to_string(i),
                    J::array({Renderer("builtin:cylinder", {1, 0.93f, 0.78f, 1}, false)})),
               {(i - 3) * L::kTraySpacing * spread, slotY, 0}, {0.8f, 0.02f, 0.8f}));
  J strip =
      Node("TrayStrip", J::array(),
           J::array({Placed(
               Node("Strip", J::array({Renderer("builtin:cube", {0.36f, 0.21f, 0.13f, 1}, false)})),
               {0, 0, 0}, {7 * L::kTraySpacing * spread + 0.35f, 0.12f, 1.3f})}));
  for (J& s : slots) strip["children"].push_back(s);
  return Placed(strip, {0, stripY, L::kTrayZ * spread});
}

J GameSceneJson() {
  J ctrl = Node(
      "GameCtrl",
      J::array({{{"type", "GameCtrl"},
                 {"tuopan", {{"ref", "tuopan"}}},
                 {"maskCube", {{"ref", "MaskCube"}, {"type", "BoxCollider"}}},
                 {"uiCamera", {{"ref", "/Canvas/UICamera"}, {"type", "Camera"}}}}}),
      J::array({Tray(), Placed(Node("MaskCube", J::array({Box({0, 0, 0}, {20, 0.2f, 30}, false)})),
                               {0, 6, 2.25f})}));
  ctrl["children"][1]["layer"] = "Mask";
  J levels = J::array();
  for (const char* level : {"Normal", "Window", "Tips"})
    levels.push_back(UiNode(level, FullRect()));
  J canvasChildren = J::array({UiCamera()});
  for (J& l : levels) canvasChildren.push_back(l);
  // The loading screen's colour over everything, fading out as the board appears.
  canvasChildren.push_back(
      UiNode("LoadingFade", FullRect(),
             J::array({{{"type", "Image"}, {"color", "#7CC8FF"}, {"raycastTarget", false}},
                       {{"type", "Lumo.ScreenFade"}, {"duration", 0.45}}})));
  J canvasComponents = CanvasComponents();
  canvasComponents.push_back({{"type", "MainHost"},
                              {"m_tranCanvas", {{"ref", ""}}},
                              {"m_tranEffectGroup", {{"ref", "/EffectGroup"}}}});
  J canvas = UiNode("Canvas", FullRect(), canvasComponents, canvasChildren);
  J environment = Node("Environment", J::array({{{"type", "Environment"},
                                                 {"skyColor", {0.78, 0.88, 1.0, 1}},
                                                 {"groundColor", {1.0, 0.9, 0.76, 1}},
                                                 {"ambientIntensity", 0.55},
                                                 {"rimColor", {1, 1, 1, 1}},
                                                 {"rimIntensity", 0.2}}}));
  // Every scene has its loader: it attaches the scene class and the scene's routine host before
  // the other behaviours wake.
  return {{"name", "GameScene"},
          {"roots", J::array({Node("GameLoader", J::array({{{"type", "Lumo.GameLoader"}}})),
                              MainCamera({0.76f, 0.93f, 0.84f, 1}),
                              Light("Key Light", {55, -35, 0}, {1, 0.93f, 0.8f, 1}, 1.1f, true),
                              Light("Fill Light", {35, 145, 0}, {0.72f, 0.82f, 1, 1}, 0.35f, false),
                              environment, Platform(), TrayStrip(), Garden(), ctrl,
                              Node("EffectGroup"), canvas})}};
}

}  // namespace

std::vector<MeshAsset> SceneMeshes() { return {Board(), Walls(), GardenMesh()}; }

std::vector<SceneFile> MakeScenes() {
  return {{"GameLoader", GameLoaderScene()}, {"GameScene", GameSceneJson()}};
}

}  // namespace assetgen
