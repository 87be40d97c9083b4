// tools/assetgen/scenes.h: the two scenes, "GameLoader" (start-up screen) and "GameScene"
// (platform, tray, cameras, lights, the board controller and the main host with its canvas),
// and the meshes of the platform.
//
// References between components resolve inside one root's tree, so parts that point at each
// other share a root: the canvas root carries the main host (its canvas is the root itself)
// and holds the UI camera; the board controller's root holds the tray and the mask collider.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tools/assetgen/gltf_io.h"

namespace assetgen {

struct SceneFile {
  std::string name;  // written to "Scenes/<name>.json"
  nlohmann::ordered_json json;
};

// Layout shared with the tests: the board camera and the tray row.
struct BoardLayout {
  static constexpr float kCameraHeight = 10;
  static constexpr float kFieldOfView = 90;
  static constexpr float kTrayY = 1.0f, kTrayZ = -5.2f, kTraySpacing = 1.05f;
  static constexpr float kPlatformMinX = -4, kPlatformMaxX = 4, kPlatformMinZ = -2,
                         kPlatformMaxZ = 6.5f;
  static constexpr float kWallThickness = 0.2f, kWallHeight = 0.4f;
};

std::vector<SceneFile> MakeScenes();
std::vector<MeshAsset> SceneMeshes();

}  // namespace assetgen
