// ui/timer.h: frame-driven timers (scene objects of the current logical scene).
//
//   auto t = Lumo::TimerManager::Instance().StartOnceTimer([](Lumo::ITimer&) { ... }, 1.5f);
//
// Rules:
// - A timer joins the current scene when made (NorvaneFrameworkException without one) and counts
//   from that scene's next frame update on; it is no longer updated once its scene is gone.
// - Each update of a running timer adds the frame's time (scaled, or unscaled after
//   SetUnscaled(true)) to CurTime and AllTime; when CurTime reaches the duration it triggers once
//   (the excess carries over; never more than one trigger a frame).
// - A one-shot stops after its trigger; with destroySelf it is also destroyed.
// - Kill destroys the timer: it is never updated again. Killing a dead timer does nothing.
// - An error from the callback leaves the scene's update (the framework's rule for scene objects).
// - Main thread only.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>

#include "framework/scene_object.h"

namespace Lumo {

class ITimer {
 public:
  virtual ~ITimer() = default;
  virtual void Start() = 0;                       // repeating; counters kept
  virtual void StartOnce(bool _destroySelf) = 0;  // one trigger
  virtual void Pause() = 0;
  virtual void Continue() = 0;
  virtual void Restart() = 0;  // counters to 0 and running; once/destroySelf kept
  virtual void Kill() = 0;
  virtual bool IsRunning() const = 0;
  virtual float DurationTime() const = 0;
  virtual float CurTime() const = 0;
  virtual float AllTime() const = 0;
  virtual int32_t TriggerCount() const = 0;
  virtual const std::any& custom() const = 0;
  // Counts unscaled time (unaffected by pauses of game time). Default off.
  virtual void SetUnscaled(bool unscaled) = 0;
  virtual bool IsAlive() const = 0;  // false once killed or destroyed
  // True when the scene it joined is gone or destroyed: it will never be updated again.
  virtual bool IsOrphaned() const = 0;
};

using TimerCallback = std::function<void(ITimer&)>;
using TimerPtr = std::shared_ptr<ITimer>;

namespace detail {
// SceneObject has a Start() of its own (called by the scene's start pass); this bridge keeps the
// two apart, so joining the scene never starts a timer.
class TimerStartBridge : public ITimer {
 public:
  void Start() final { StartRepeating(); }

 protected:
  virtual void StartRepeating() = 0;
};
}  // namespace detail

class Timer : public Norvane::SceneObject, public detail::TimerStartBridge {
 public:
  Timer(TimerCallback _callback, float _duration, std::any _custom);

  void StartOnce(bool _destroySelf) override;
  void Pause() override { running = false; }
  void Continue() override { running = true; }
  void Restart() override;
  void Kill() override;
  bool IsRunning() const override { return running; }
  float DurationTime() const override { return duration; }
  float CurTime() const override { return curTime; }
  float AllTime() const override { return allTime; }
  int32_t TriggerCount() const override { return triggerCount; }
  const std::any& custom() const override { return custom_; }
  void SetUnscaled(bool unscaled) override { unscaled_ = unscaled; }
  bool IsAlive() const override { return !IsDestroyed(); }
  bool IsOrphaned() const override;

  void Update() override;

 protected:
  void StartRepeating() override;

 private:
  bool running = false;
  float curTime = 0;
  float allTime = 0;
  int32_t triggerCount = 0;
  float duration = 0;
  bool once = false;
  bool destroySelf = false;
  bool unscaled_ = false;
  TimerCallback callback;
  std::any custom_;
};

class ITimerManager {
 public:
  virtual ~ITimerManager() = default;
  // Not running until started.
  virtual TimerPtr CreateTimer(TimerCallback _callback, float _duration, std::any _custom = {}) = 0;
  // Started, repeating.
  virtual TimerPtr StartTimer(TimerCallback _callback, float _duration, std::any _custom = {}) = 0;
  // Started, one trigger, then destroyed.
  virtual TimerPtr StartOnceTimer(TimerCallback _callback, float _duration,
                                  std::any _custom = {}) = 0;
};

class TimerManager : public ITimerManager {
 public:
  static TimerManager& Instance();
  TimerPtr CreateTimer(TimerCallback _callback, float _duration, std::any _custom = {}) override;
  TimerPtr StartTimer(TimerCallback _callback, float _duration, std::any _custom = {}) override;
  TimerPtr StartOnceTimer(TimerCallback _callback, float _duration, std::any _custom = {}) override;

 private:
  TimerManager() = default;
};

}  // namespace Lumo
