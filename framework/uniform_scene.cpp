/*
 * Runs the installed UI hooks and swaps the shared clown controller as a uniform scene starts and
 * ends.
 */
#include "framework/uniform_scene.h"

#include "framework/clown_controller.h"

namespace Norvane {
namespace {

struct UIManagerHooks {
  std::function<void()> initCanvas;
  std::function<void(bool)> clearAllPanel;
};
// Built on first use, so hooks can be installed even during static initialisation.
UIManagerHooks& Hooks() {
  static UIManagerHooks hooks;
  return hooks;
}

}  // namespace

void UniformScene::SetUIManagerHooks(std::function<void()> initCanvas,
                                     std::function<void(bool)> clearAllPanel) {
  Hooks() = {std::move(initCanvas), std::move(clearAllPanel)};
}

void UniformScene::Init() {
  BaseScene::Init();
  if (Hooks().initCanvas) Hooks().initCanvas();
  // CreateIn joins the controller to this scene, whichever scene is current.
  ClownController::SetInstance(SceneObject::CreateIn<ClownController>(*this));
}

void UniformScene::OnDestroy() {
  if (Hooks().clearAllPanel) Hooks().clearAllPanel(false);
  ClownController::SetInstance(nullptr);
  BaseScene::OnDestroy();
}

}  // namespace Norvane
