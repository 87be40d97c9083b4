/*
 * Builds the three textured meshes of one effect and the JSON node tree that shows them. Each
 * shape is a point loop in a 128 by 128 drawing square centred on (64, 64); Frame sets how many
 * units that square spans, ExtrudeRegions turns the loop into a mesh and Glow paints its texture.
 * EffectTemplate names the meshes by path only, so its strings must stay equal to the paths the
 * mesh functions return.
 */
#include "tools/assetgen/effect.h"

#include <cmath>
#include <numbers>

#include "tools/assetgen/draw2d.h"

namespace assetgen {
namespace {

// The last point does not repeat the first. `clockwise` only negates the angle, so that a hole can
// run against its outer loop.
Loop CircleLoop(double r, int n, bool clockwise) {
  Loop l;
  for (int i = 0; i < n; ++i) {
    double a = 2 * std::numbers::pi * (clockwise ? -i : i) / n;
    l.push_back({64 + r * std::cos(a), 64 + r * std::sin(a)});
  }
  return l;
}

Image Glow(unsigned inner, unsigned outer) {
  Image img(64, 64);
  Canvas c(img);
  c.Fill(RoundRect(0, 0, 64, 64, 0), VerticalGradient(0, Hex(inner), 64, Hex(outer)));
  return img;
}

// The 128-pixel square spans `size` units: Frame(1.4) gives about 91.4 pixels per unit, so the
// ring's 60-pixel radius comes to about 0.66 units.
PictureFrame Frame(double size) {
  PictureFrame f;
  f.pixelsPerUnit = 128 / size;
  f.centreX = f.centreY = 64;
  f.textureWidth = f.textureHeight = 128;
  return f;
}

}  // namespace

MeshAsset EffectRing() {
  Region r{CircleLoop(60, 48, false), {CircleLoop(46, 48, true)}};
  return {"Meshes/Effect/hecheng_ring.glb", ExtrudeRegions({r}, Frame(1.4), 0.03f),
          Glow(0xFFF6B0, 0xFFB300)};
}

MeshAsset EffectSparkle() {
  Loop star;
  for (int i = 0; i < 8; ++i) {
    // Radii alternate between 60 and 16 every 45 degrees, which makes four thin points.
    double a = std::numbers::pi / 2 + std::numbers::pi * i / 4, r = i % 2 == 0 ? 60 : 16;
    star.push_back({64 + r * std::cos(a), 64 + r * std::sin(a)});
  }
  return {"Meshes/Effect/hecheng_sparkle.glb",
          ExtrudeRegions({Region{star, {}}}, Frame(0.42), 0.02f), Glow(0xFFF59D, 0xFFB300)};
}

MeshAsset EffectStar() {
  Loop star;
  for (int i = 0; i < 10; ++i) {
    // Ten corners 36 degrees apart give five points, broader than the sparkle's because the inner
    // radius is 26.
    double a = std::numbers::pi / 2 + std::numbers::pi * i / 5, r = i % 2 == 0 ? 60 : 26;
    star.push_back({64 + r * std::cos(a), 64 + r * std::sin(a)});
  }
  return {"Meshes/Effect/hecheng_star.glb", ExtrudeRegions({Region{star, {}}}, Frame(0.5), 0.03f),
          Glow(0xFFFFFF, 0xFF8A65)};
}

nlohmann::ordered_json EffectTemplate() {
  using J = nlohmann::ordered_json;
  auto renderer = [](const std::string& mesh) {
    return J{{"type", "MeshRenderer"},
             {"mesh", mesh},
             {"castShadows", false},
             {"receiveShadows", false}};
  };
  J sparkles = J::array();
  for (int i = 0; i < 8; ++i) {
    double a = 2 * std::numbers::pi * i / 8, r = 0.55 + 0.1 * (i % 2);
    // (i * 3) % 4 runs 0, 3, 2, 1, so the scales repeat as 0.8, 1.15, about 1.03 and about 0.92,
    // and neighbours differ.
    double s = 0.8 + 0.35 * ((i * 3) % 4) / 3.0;
    // Rounding to four decimals turns residue such as that of cos(pi/2) into a plain 0 in the
    // JSON.
    sparkles.push_back({{"name", "Sparkle" + std::to_string(i)},
                        {"position",
                         {std::round(r * std::cos(a) * 1e4) / 1e4, 0.15 + 0.05 * (i % 3),
                          std::round(r * std::sin(a) * 1e4) / 1e4}},
                        {"scale", {s, s, s}},
                        {"components", J::array({renderer("Meshes/Effect/hecheng_sparkle.glb"),
                                                 {{"type", "RotationFloat"},
                                                  {"isRotate", true},
                                                  {"rotationAngle", {0, -10, 0}},
                                                  {"rotationSpeed", 20},
                                                  {"isFloat", false}}})}});
  }
  // Stars: fewer and bigger than the sparkles, between them round the circle.
  J stars = J::array();
  for (int i = 0; i < 5; ++i) {
    // The half step puts the stars at 36, 108, 180, 252 and 324 degrees, inside the sparkles'
    // radii of 0.55 and 0.65.
    double a = 2 * std::numbers::pi * (i + 0.5) / 5, r = 0.5;
    stars.push_back(
        {{"name", "Star" + std::to_string(i)},
         {"position",
          {std::round(r * std::cos(a) * 1e4) / 1e4, 0.25, std::round(r * std::sin(a) * 1e4) / 1e4}},
         {"components",
          J::array(
              {renderer("Meshes/Effect/hecheng_star.glb"),
               {{"type", "RotateCol"}, {"rotateSpeed", 240}, {"zhou", 1}, {"isWorld", false}}})}});
  }
  // The sparkles share one RotateCol on their parent node, opposite in sign to the ring's, while
  // each star carries its own.
  return J{
      {"name", "hecheng"},
      {"components", J::array({{{"type", "RecycleCtrl"}, {"DelayTime", 2}},
                               {{"type", "MergeBurst"}, {"duration", 0.55}, {"rise", 1.2}}})},
      {"children",
       J::array(
           {{{"name", "Ring"},
             {"position", {0, 0.1, 0}},
             {"components", J::array({renderer("Meshes/Effect/hecheng_ring.glb"),
                                      {{"type", "RotateCol"},
                                       {"rotateSpeed", 120},
                                       {"zhou", 1},
                                       {"isWorld", true}}})}},
            {{"name", "Sparkles"},
             {"components",
              J::array(
                  {{{"type", "RotateCol"}, {"rotateSpeed", -90}, {"zhou", 1}, {"isWorld", true}}})},
             {"children", sparkles}},
            {{"name", "Stars"}, {"children", stars}}})}};
}

}  // namespace assetgen
