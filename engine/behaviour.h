// engine/behaviour.h: the base of everything attached to a node.
//
// Hook order (called by the frame loop, never by game code):
//   Awake        once, when the node is first active (at creation for an active node)
//   OnEnable     each time it becomes enabled and its node active in the hierarchy
//   Start        once, before its first FixedUpdate or Update
//   FixedUpdate  every fixed step (0.02 s), before the physics step
//   Update       every frame
//   OnDisable    each time it stops being enabled-and-active (also before OnDestroy)
//   OnDestroy    once, at the end of the frame in which it (or its node) was destroyed
//   OnApplicationPause(bool), OnApplicationQuit   app-wide notifications
// Rules:
// - An exception escaping a hook, routine step or delayed call is caught by the engine and logged
//   on the error channel with the behaviour's type; the frame goes on.
// - Routines and delayed calls belong to their behaviour: they stop when it is destroyed or its
//   node is deactivated (delayed calls survive deactivation, like the usual engines).
// - FixedUpdate and Update without an override run once and mark the behaviour, which the frame
//   loop then leaves out of that pass. An override never calls the base hook.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/object.h"
#include "engine/routine.h"

namespace engine {

class Node;
class Fields;

class Behaviour : public Object {
 public:
  Behaviour() = default;
  ~Behaviour() override;

  Node* node() const { return node_; }
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;
  // The registered name (for templates) or the C++ type name.
  std::string typeName() const;

  // --- hooks ---
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() { noFixedUpdate_ = true; }
  virtual void Update() { noUpdate_ = true; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

  // Template fields: read when instantiated from a template, written when saved to one.
  // Overrides list their fields: `f("speed", speed_); f("target", target_);`.
  virtual void Reflect(Fields& /*f*/) {}

  // --- routines ---
  // Runs the routine at once up to its first wait; it then resumes after Update each frame its
  // wait is over. The handle stops it; a finished or stopped handle does nothing.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  // --- delayed calls ---
  // Calls `fn` after `delay` seconds of scaled time (0: after this frame's Update). `name` lets
  // CancelInvoke(name) and IsInvoking(name) pick it out.
  void Invoke(std::function<void()> fn, float delay, std::string name = {});
  void InvokeRepeating(std::function<void()> fn, float delay, float interval,
                       std::string name = {});
  void CancelInvoke();
  void CancelInvoke(std::string_view name);
  bool IsInvoking(std::string_view name = {}) const;

 private:
  friend class World;
  friend class Node;
  friend class BehaviourRegistry;
  Node* node_ = nullptr;
  const std::string* registeredName_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
  bool destroyed_ = false;      // OnDestroy ran or is running
  bool noFixedUpdate_ = false;  // FixedUpdate is not overridden
  bool noUpdate_ = false;       // Update is not overridden
  int updateIndex_ = -1;        // slot in the world's update list, -1 when not in it
};

}  // namespace engine
