// tests/ui/scene_fixture.h: an engine with a current logical scene that is updated every frame,
// as the game manager does in the game.
#pragma once

#include "engine/behaviour.h"
#include "engine/node.h"
#include "framework/base_scene.h"
#include "framework/scene_controller.h"
#include "tests/support/engine_fixture.h"

namespace tessaro::test {

// Updates the current logical scene once a frame.
class SceneTicker : public engine::Behaviour {
 public:
  void Update() override {
    if (auto* scene = Norvane::SceneController::Instance().CurScene()) scene->Update();
  }
};

class SceneTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    AttachFreshScene();
  }
  // A new current scene (as a scene switch would make) with its routine host and ticker.
  void AttachFreshScene() {
    Norvane::SceneController::Instance().AttachScene("GameScene");
    if (!routines_) {
      engine::Node* host = engine::Node::Create("SceneHost");
      host->DontDestroyOnLoad();
      routines_ = host->AddBehaviour<Norvane::SceneRoutineHost>();
      host->AddBehaviour<SceneTicker>();
    }
    scene()->SetSceneRoutine(routines_.get());
  }
  Norvane::BaseScene* scene() { return Norvane::SceneController::Instance().CurScene(); }

 private:
  engine::Ref<Norvane::SceneRoutineHost> routines_;
};

}  // namespace tessaro::test
