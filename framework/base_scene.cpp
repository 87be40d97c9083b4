/*
 * Carries scene objects from registration to teardown. Add parks an object in a pending list,
 * StartPass starts it and hands it to the update container, and Update walks that container before
 * draining the event loop. Routines run on a separate host, which has to be set before
 * StartRoutine can succeed.
 */
#include "framework/base_scene.h"

#include "engine/registry.h"
#include "framework/log.h"
#include "framework/type_name.h"

ENGINE_REGISTER_BEHAVIOUR(Norvane::SceneRoutineHost, "Norvane.SceneRoutineHost");

namespace Norvane {

const std::string& BaseScene::SceneName() const {
  // Cached on first use: a call from the base constructor would store the base class's name for
  // good, since typeid sees the derived type only later.
  if (sceneName_.empty()) sceneName_ = SimpleTypeName(typeid(*this));
  return sceneName_;
}

void BaseScene::Add(const std::shared_ptr<SceneObject>& obj) {
  if (!obj) return;
  // Empty unless a shared_ptr already owns the scene, so adding from a scene constructor leaves
  // the object without its scene.
  obj->scene_ = weak_from_this();
  preContainer_.push_back(obj);
  notifyController_.Add(obj);
}

void BaseScene::Remove(SceneObject* obj) {
  if (!obj) return;
  // A pending object stays in preContainer_; StartPass skips it only if it reports destroyed.
  if (obj->IsStarted()) updateContainer_.Remove(obj);
  notifyController_.Remove(obj);
}

void BaseScene::StartPass() {
  // Taken out first: objects made inside a Start() land in the fresh list for the next frame.
  std::vector<std::shared_ptr<SceneObject>> batch;
  batch.swap(preContainer_);
  for (size_t i = 0; i < batch.size(); ++i) {
    SceneObject& obj = *batch[i];
    if (obj.IsDestroyed() || obj.IsStarted()) continue;
    try {
      obj.Start();
    } catch (...) {
      // The objects not reached yet wait for the next pass, ahead of the newer ones.
      preContainer_.insert(preContainer_.begin(), batch.begin() + static_cast<ptrdiff_t>(i) + 1,
                           batch.end());
      // With A, B, C pending and B throwing, i is 1: A keeps updating, C is requeued, B is not
      // retried.
      throw;
    }
    if (!obj.IsDestroyed()) updateContainer_.Add(std::move(batch[i]));
  }
}

void BaseScene::Update() {
  StartPass();
  auto e = updateContainer_.GetEnumerator();
  while (e.MoveNext()) e.Current()->Update();
  // Skipped when a Start or Update throws; events already posted then stay queued.
  loop_.Drain();
}

void BaseScene::Destroy() {
  if (destroyed_) return;  // a second LoadScene in the same frame must not tear down twice
  // Set before OnDestroy so that a nested Destroy call returns at once.
  destroyed_ = true;
  StopAllRoutines();
  OnDestroy();
}

void BaseScene::AddEvent(std::type_index type, EventHandler del) {
  loop_.AddEvent(type, std::move(del));
}
void BaseScene::RemoveEvent(std::type_index type, const EventHandler& del) {
  loop_.RemoveEvent(type, del);
}
void BaseScene::SendEvent(BaseEvent& ev) { loop_.SendEvent(ev); }
void BaseScene::PostEvent(EventPtr ev) { loop_.PostEvent(std::move(ev)); }

engine::RoutineHandle BaseScene::StartRoutine(engine::Routine routine) {
  SceneRoutineHost* host = sceneRoutine_.get();
  if (!host) {
    NorvaneFrameworkLog::Error("StartRoutine: scene {0} has no routine host", SceneName());
    return {};
  }
  return host->StartRoutine(std::move(routine));
}

void BaseScene::StopRoutine(engine::RoutineHandle routine) {
  if (SceneRoutineHost* host = sceneRoutine_.get()) host->StopRoutine(routine);
}

void BaseScene::StopAllRoutines() {
  if (SceneRoutineHost* host = sceneRoutine_.get()) host->StopAllRoutines();
}

}  // namespace Norvane
