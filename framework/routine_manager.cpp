/*
 * Hands routine starts and stops to whichever scene is current at the moment of the call; the
 * manager holds no routines of its own. Both Delay forms build a DelayRoutine and pass it through
 * StartRoutine, so a delay without a current scene gets an empty handle too.
 */
#include "framework/routine_manager.h"

#include "framework/base_scene.h"
#include "framework/log.h"
#include "framework/scene_controller.h"

namespace Norvane {
namespace {

// Takes its arguments by value so that the suspended routine owns them; references would dangle
// once Delay has returned.
engine::Routine DelayRoutine(float time, std::function<void(const std::any&)> callback,
                             std::any parm) {
  co_await engine::WaitForSeconds{time};
  if (callback) callback(parm);
}

}  // namespace

RoutineManager& RoutineManager::Instance() {
  static RoutineManager instance;
  return instance;
}

engine::RoutineHandle RoutineManager::StartRoutine(engine::Routine routine) {
  BaseScene* scene = SceneController::Instance().CurScene();
  if (!scene) {
    NorvaneFrameworkLog::Error("StartRoutine: there is no current scene");
    return {};
  }
  return scene->StartRoutine(std::move(routine));
}

void RoutineManager::StopRoutine(engine::RoutineHandle routine) {
  if (BaseScene* scene = SceneController::Instance().CurScene()) scene->StopRoutine(routine);
}

void RoutineManager::StopAllRoutines() {
  if (BaseScene* scene = SceneController::Instance().CurScene()) scene->StopAllRoutines();
}

engine::RoutineHandle RoutineManager::Delay(float time,
                                            std::function<void(const std::any&)> callback,
                                            std::any parm) {
  return Instance().StartRoutine(DelayRoutine(time, std::move(callback), std::move(parm)));
}

engine::RoutineHandle RoutineManager::Delay(float time, std::function<void()> callback) {
  std::function<void(const std::any&)> call;
  // An empty callback is not wrapped: the wrapper would count as set, and DelayRoutine would then
  // call an empty function, which throws.
  if (callback) call = [cb = std::move(callback)](const std::any&) { cb(); };
  return Delay(time, std::move(call));
}

}  // namespace Norvane
