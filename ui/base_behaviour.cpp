/*
 * Forwards event, timer and routine calls to the current scene and the shared managers, and keeps
 * a record of what was started. Each start operation adds to its own list; OnDestroy empties the
 * four lists and undoes their entries. The tween and timer lists also shed dead entries whenever
 * something is added, so they do not grow with every finished animation or one-shot.
 */
#include "ui/base_behaviour.h"

#include <algorithm>

#include "engine/log.h"
#include "framework/base_scene.h"
#include "framework/scene_controller.h"

namespace Lumo {
namespace {

Norvane::BaseScene* CurrentScene(const char* operation) {
  Norvane::BaseScene* scene = Norvane::SceneController::Instance().CurScene();
  if (!scene) engine::Log::Error(std::string("BaseBehaviour.") + operation + ": no current scene");
  return scene;
}

}  // namespace

void BaseBehaviour::SetTweenAutoDestory(engine::Tween tween) {
  // Pruning happens only on insertion, so finished tweens stay listed until the next call or the
  // destruction.
  std::erase_if(tweens, [](const engine::Tween& t) { return !t.IsActive(); });
  tweens.push_back(tween);
}

void BaseBehaviour::AddEvent(std::type_index type, Norvane::EventHandler del) {
  Norvane::BaseScene* scene = CurrentScene("AddEvent");
  if (!scene) return;
  // The scene gets del first because the next line moves it into the record; in the other order
  // the scene would receive a moved-from handler.
  scene->AddEvent(type, del);
  eventNodes.emplace_back(type, std::move(del));
}

void BaseBehaviour::RemoveEvent(std::type_index type, const Norvane::EventHandler& del) {
  if (Norvane::BaseScene* scene = CurrentScene("RemoveEvent")) scene->RemoveEvent(type, del);
  // The last matching record goes, as the loop removes the last registration.
  for (auto it = eventNodes.rbegin(); it != eventNodes.rend(); ++it) {
    if (it->type == type && it->evt == del) {
      // A reverse iterator's base() is one element past the one it refers to, hence std::next.
      // With records A, B, A and a match on the last A, it.base() is end(), while
      // std::next(it).base() is index 2, the element to erase.
      eventNodes.erase(std::next(it).base());
      break;
    }
  }
}

void BaseBehaviour::SendEvent(Norvane::BaseEvent& ev) {
  if (Norvane::BaseScene* scene = CurrentScene("SendEvent")) scene->SendEvent(ev);
}

void BaseBehaviour::PostEvent(Norvane::EventPtr ev) {
  if (Norvane::BaseScene* scene = CurrentScene("PostEvent")) scene->PostEvent(std::move(ev));
}

// Common exit of the three timer methods: it records a weak reference and returns the same timer
// to the caller.
TimerPtr BaseBehaviour::Track(TimerPtr timer) {
  std::erase_if(timers, [](const std::weak_ptr<ITimer>& w) {
    auto t = w.lock();
    return !t || !t->IsAlive();
  });
  timers.push_back(timer);
  return timer;
}

TimerPtr BaseBehaviour::CreateTimer(TimerCallback _callback, float _duration, std::any _custom) {
  return Track(
      TimerManager::Instance().CreateTimer(std::move(_callback), _duration, std::move(_custom)));
}

TimerPtr BaseBehaviour::StartTimer(TimerCallback _callback, float _duration, std::any _custom) {
  return Track(
      TimerManager::Instance().StartTimer(std::move(_callback), _duration, std::move(_custom)));
}

TimerPtr BaseBehaviour::StartOnceTimer(TimerCallback _callback, float _duration, std::any _custom) {
  return Track(
      TimerManager::Instance().StartOnceTimer(std::move(_callback), _duration, std::move(_custom)));
}

size_t BaseBehaviour::trackedTimerCount() const {
  return std::count_if(timers.begin(), timers.end(), [](const std::weak_ptr<ITimer>& w) {
    auto t = w.lock();
    return t && t->IsAlive();
  });
}

engine::RoutineHandle BaseBehaviour::StartRoutine(engine::Routine routine) {
  engine::RoutineHandle h = Norvane::RoutineManager::Instance().StartRoutine(std::move(routine));
  // An empty handle means nothing was started, so it is not recorded.
  if (h) routines.push_back(h);
  return h;
}

void BaseBehaviour::StopRoutine(engine::RoutineHandle routine) {
  Norvane::RoutineManager::Instance().StopRoutine(routine);
}

void BaseBehaviour::StopAllRoutines() { Norvane::RoutineManager::Instance().StopAllRoutines(); }

void BaseBehaviour::OnDestroy() {
  // Each list is moved to a local and emptied before its entries are torn down, so a callback that
  // reaches this behaviour meanwhile cannot change the list being looped over.
  auto ownRoutines = std::move(routines);
  routines.clear();
  for (auto h : ownRoutines)
    if (h) Norvane::RoutineManager::Instance().StopRoutine(h);

  auto ownEvents = std::move(eventNodes);
  eventNodes.clear();
  // Asks the controller directly rather than through CurrentScene, so destruction without a scene
  // drops the records and logs no error.
  if (!ownEvents.empty())
    if (Norvane::BaseScene* scene = Norvane::SceneController::Instance().CurScene())
      for (auto& node : ownEvents) scene->RemoveEvent(node.type, node.evt);

  auto ownTimers = std::move(timers);
  timers.clear();
  for (auto& w : ownTimers)
    if (auto t = w.lock()) t->Kill();

  auto ownTweens = std::move(tweens);
  tweens.clear();
  for (auto& t : ownTweens) t.Kill(false);
}

}  // namespace Lumo
