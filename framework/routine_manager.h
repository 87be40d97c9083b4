// framework/routine_manager.h: routines and delays on the current scene's routine host.
//
// Rules:
// - Routines run on the routine host behaviour of the scene that started them and stop when
//   that scene is destroyed (a scene switch), so a delay never calls back into the next scene.
// - Without a current scene or routine host, StartRoutine logs an error and returns no handle;
//   stopping does nothing.
#pragma once

#include <any>
#include <functional>

#include "engine/behaviour.h"
#include "engine/routine.h"

namespace Norvane {

// The behaviour that runs a scene's routines; one per engine scene.
class SceneRoutineHost : public engine::Behaviour {};

class IRoutineManager {
 public:
  virtual ~IRoutineManager() = default;
  virtual engine::RoutineHandle StartRoutine(engine::Routine routine) = 0;
  virtual void StopRoutine(engine::RoutineHandle routine) = 0;
  virtual void StopAllRoutines() = 0;
};

class RoutineManager : public IRoutineManager {
 public:
  static RoutineManager& Instance();

  engine::RoutineHandle StartRoutine(engine::Routine routine) override;
  void StopRoutine(engine::RoutineHandle routine) override;
  void StopAllRoutines() override;

  // Waits `time` seconds of scaled game time on the current scene, then calls
  // `callback(parm)` when there is a callback.
  static engine::RoutineHandle Delay(float time, std::function<void(const std::any&)> callback,
                                     std::any parm = {});
  static engine::RoutineHandle Delay(float time, std::function<void()> callback);
};

// Starts procedures (routines) through the routine manager.
class ProcedureController {
 public:
  engine::RoutineHandle Excute(engine::Routine routine) {
    return RoutineManager::Instance().StartRoutine(std::move(routine));
  }
};

}  // namespace Norvane
