// shell/game_manager.h: the persistent behaviour that drives the current logical scene.
//
// Made once per run by the loader of the first scene; survives scene loads. Every frame it runs
// the current scene's Update (start pass, update pass, event drain); the Back key (Escape) quits.
#pragma once

#include "engine/behaviour.h"
#include "framework/scene_controller.h"

class GameManager : public engine::Behaviour {
 public:
  static GameManager* Instance() { return m_ins; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  void SavePreferences();
  static GameManager* m_ins;
  Norvane::SceneController* m_sceneController = nullptr;
};
