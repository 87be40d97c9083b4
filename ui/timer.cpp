/*
 * Counts frame time towards a duration and calls a callback when it is reached. TimerManager
 * builds each timer as a scene object, so control returns through Update, while the handle it
 * answers serves to start, pause or kill the timer. Those calls only set flags and counters, which
 * Update reads.
 */
#include "ui/timer.h"

#include "engine/time.h"
#include "framework/base_scene.h"

namespace Lumo {

Timer::Timer(TimerCallback _callback, float _duration, std::any _custom)
    : duration(_duration), callback(std::move(_callback)), custom_(std::move(_custom)) {}

void Timer::StartRepeating() {
  once = false;
  running = true;
}

void Timer::StartOnce(bool _destroySelf) {
  once = true;
  destroySelf = _destroySelf;
  running = true;
}

void Timer::Restart() {
  curTime = 0;
  allTime = 0;
  triggerCount = 0;
  running = true;
}

void Timer::Kill() {
  running = false;
  Destroy();
}

bool Timer::IsOrphaned() const {
  std::shared_ptr<Norvane::BaseScene> s = scene();
  return !s || s->IsDestroyed();
}

void Timer::Update() {
  if (!running) return;
  // The callback may kill this timer, which drops the scene's reference to it.
  auto keepAlive = shared_from_this();
  float dt = unscaled_ ? engine::Time::unscaledDeltaTime() : engine::Time::deltaTime();
  curTime += dt;
  allTime += dt;
  if (curTime < duration) return;
  // Keeping the excess holds the rhythm: at duration 1 and curTime 1.3, the next trigger is 0.7
  // away. After a 3.5 second frame 2.5 remains, so the following frames trigger too.
  curTime -= duration;
  ++triggerCount;
  if (callback) callback(*this);
  // Read after the callback, so a callback that calls Start turns a one-shot into a repeating
  // timer.
  if (once) {
    running = false;
    if (destroySelf) Destroy();
  }
}

TimerManager& TimerManager::Instance() {
  static TimerManager instance;
  return instance;
}

TimerPtr TimerManager::CreateTimer(TimerCallback _callback, float _duration, std::any _custom) {
  return Norvane::SceneObject::Create<Timer>(std::move(_callback), _duration, std::move(_custom));
}

TimerPtr TimerManager::StartTimer(TimerCallback _callback, float _duration, std::any _custom) {
  TimerPtr t = CreateTimer(std::move(_callback), _duration, std::move(_custom));
  t->Start();
  return t;
}

TimerPtr TimerManager::StartOnceTimer(TimerCallback _callback, float _duration, std::any _custom) {
  TimerPtr t = CreateTimer(std::move(_callback), _duration, std::move(_custom));
  t->StartOnce(true);
  return t;
}

}  // namespace Lumo
