// tests/board/board_assets.h: a small game scene and plain box templates for the catalogue, for
// board tests and benchmarks that must not depend on the generated data tree.
#pragma once

#include <string>

namespace board_test {

// Writes the scene "GameScene", the 192 object templates and the merge effect under
// `root`/Resources. The scene: a main camera looking down on a 14 x 16 platform, the canvas level
// "Canvas/Normal" holding "Panel_Game", and "GameCtrl" with its tray "tuopan" (seven places) and
// a disabled mask collider "MaskCube" between the camera and the board. Also a framework panel
// "Panel_New/TestPanel".
void WriteBoardAssets(const std::string& root);

}  // namespace board_test
