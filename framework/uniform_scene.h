// framework/uniform_scene.h: the standard scene of the game, and the game's two scene classes.
//
// A uniform scene sets up the UI manager's canvases and a clown controller when it starts (Init)
// and clears the UI manager's panels and drops the controller when it is destroyed. The UI
// manager lives above this framework, so it installs those two steps with SetUIManagerHooks.
#pragma once

#include <functional>

#include "framework/base_scene.h"

namespace Norvane {

class UniformScene : public BaseScene {
 public:
  void Init() override;
  void OnDestroy() override;

  // `initCanvas` runs in every Init, `clearAllPanel(false)` in every OnDestroy; empty ones skip.
  static void SetUIManagerHooks(std::function<void()> initCanvas,
                                std::function<void(bool)> clearAllPanel);
};

// The scene classes of the engine scenes "GameLoader" and "GameScene".
class GameLoader : public UniformScene {};
class GameScene : public UniformScene {};

}  // namespace Norvane
