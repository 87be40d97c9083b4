// tests/framework/scene_driver.h: what the game manager does every frame: update the current
// logical scene.
#pragma once

#include "engine/behaviour.h"
#include "engine/node.h"
#include "framework/scene_controller.h"

namespace fwtest {

struct SceneDriver : engine::Behaviour {
  void Update() override {
    if (Norvane::BaseScene* scene = Norvane::SceneController::Instance().CurScene())
      scene->Update();
  }
};

// A persistent node that drives the current scene.
inline void AddSceneDriver() {
  engine::Node* n = engine::Node::Create("GameManager");
  n->AddBehaviour<SceneDriver>();
  n->DontDestroyOnLoad();
}

}  // namespace fwtest
