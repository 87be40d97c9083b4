// shell/game_manager.h: the persistent behaviour that drives the current logical scene.
//
// Made once per run by the loader of the first scene; survives scene loads. Every frame it runs
// the current scene's Update (start pass, update pass, event drain); the Back key (Escape) quits.
// Work that must outlive scene loads (login, analytics posts, the remote update) runs on its
// node's persistent routine host through StartPersistentRoutine; scene routines die with their
// scene.
#pragma once

#include "engine/behaviour.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "framework/routine_manager.h"
#include "framework/scene_controller.h"

class GameManager : public engine::Behaviour {
 public:
  static GameManager* Instance() { return m_ins; }
  // Runs `routine` on the persistent routine host of the "GameManager" node; without a game
  // manager it logs an error and answers no handle.
  static engine::RoutineHandle StartPersistentRoutine(engine::Routine routine);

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
  engine::Ref<Norvane::SceneRoutineHost> m_persistentRoutines;
};
