// ui/base_behaviour.h: the base of the framework's behaviours (panels, alerts, effects).
//
// A BaseBehaviour reaches the current logical scene's events, timers and routines in one call
// and remembers what it started through them, so its destruction tears all of it down:
// routines stopped, event handlers removed, timers killed, tweens killed without completing.
//
// Rules:
// - Subclasses that override OnDestroy call BaseBehaviour::OnDestroy.
// - Routines run on the current scene's routine host (not on this behaviour's node);
//   StopAllRoutines stops every routine of that host.
// - Only what went through these operations is tracked; timers made directly with
//   TimerManager::Instance() or handlers added on the scene are not.
// - RemoveEvent also drops one matching tracked record, so the destroy clean-up never removes a
//   second registration of the same handler made elsewhere.
// - Without a current scene the event operations log an error and do nothing.
// - Main thread only.
#pragma once

#include <memory>
#include <typeindex>
#include <vector>

#include "engine/behaviour.h"
#include "engine/tween.h"
#include "framework/event_loop.h"
#include "framework/routine_manager.h"
#include "ui/timer.h"

namespace Lumo {

class IBaseBehaviour : public Norvane::IEventOperation,
                       public ITimerManager,
                       public Norvane::IRoutineManager {
 public:
  virtual engine::Behaviour* host() = 0;
  virtual void SetTweenAutoDestory(engine::Tween tween) = 0;
};

class BaseBehaviour : public engine::Behaviour, public IBaseBehaviour {
 public:
  struct EventNode {
    EventNode(std::type_index _type, Norvane::EventHandler _evt)
        : type(_type), evt(std::move(_evt)) {}
    std::type_index type;
    Norvane::EventHandler evt;
  };

  engine::Behaviour* host() override { return this; }
  // The tween is killed (without completing) when this behaviour is destroyed.
  void SetTweenAutoDestory(engine::Tween tween) override;

  using Norvane::IEventOperation::AddEvent;
  using Norvane::IEventOperation::RemoveEvent;
  using Norvane::IEventOperation::SendEvent;
  void AddEvent(std::type_index type, Norvane::EventHandler del) override;
  void RemoveEvent(std::type_index type, const Norvane::EventHandler& del) override;
  void SendEvent(Norvane::BaseEvent& ev) override;
  void PostEvent(Norvane::EventPtr ev) override;

  TimerPtr CreateTimer(TimerCallback _callback, float _duration, std::any _custom = {}) override;
  TimerPtr StartTimer(TimerCallback _callback, float _duration, std::any _custom = {}) override;
  TimerPtr StartOnceTimer(TimerCallback _callback, float _duration, std::any _custom = {}) override;

  engine::RoutineHandle StartRoutine(engine::Routine routine) override;
  void StopRoutine(engine::RoutineHandle routine) override;
  void StopAllRoutines() override;

  void OnDestroy() override;

  // What is tracked now (tests and diagnostics).
  size_t trackedEventCount() const { return eventNodes.size(); }
  size_t trackedTimerCount() const;

 private:
  TimerPtr Track(TimerPtr timer);

  std::vector<engine::RoutineHandle> routines;
  std::vector<EventNode> eventNodes;
  std::vector<std::weak_ptr<ITimer>> timers;  // weak: a finished one-shot is not kept alive
  std::vector<engine::Tween> tweens;
};

}  // namespace Lumo
