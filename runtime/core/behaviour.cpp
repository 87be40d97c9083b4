/*
 * Forwards a behaviour's enabling, routines and timed calls to the World singleton, passing itself
 * as their owner so they can be found and stopped by owner. Little is decided here beyond early
 * exits and how special cases are encoded in the arguments.
 */
#include "engine/behaviour.h"

#include <typeinfo>

#include "engine/node.h"
#include "runtime/core/world.h"

namespace engine {

// Routines are registered under this object's address, so they must be stopped before it goes
// away.
Behaviour::~Behaviour() { World::Get().StopRoutinesOf(this); }

void Behaviour::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  World::Get().SetBehaviourEnabled(this, enabled);
}

bool Behaviour::isActiveAndEnabled() const {
  return enabled_ && node_ && node_->activeInHierarchy() && !destroyed_;
}

std::string Behaviour::typeName() const {
  if (registeredName_) return *registeredName_;
  return TypeName(typeid(*this));
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
  return World::Get().StartRoutine(this, std::move(routine));
}
void Behaviour::StopRoutine(RoutineHandle handle) {
  if (handle) World::Get().StopRoutine(this, handle);
}
void Behaviour::StopAllRoutines() { World::Get().StopRoutinesOf(this); }

void Behaviour::Invoke(std::function<void()> fn, float delay, std::string name) {
  World::Get().Invoke(this, std::move(fn), delay, -1.0f, std::move(name));
}
void Behaviour::InvokeRepeating(std::function<void()> fn, float delay, float interval,
                                std::string name) {
  // An interval of zero or less becomes -1, the value Invoke passes for a single call.
  World::Get().Invoke(this, std::move(fn), delay, interval > 0 ? interval : -1.0f, std::move(name));
}
void Behaviour::CancelInvoke() { World::Get().CancelInvokes(this, {}, true); }
void Behaviour::CancelInvoke(std::string_view name) {
  World::Get().CancelInvokes(this, name, false);
}
bool Behaviour::IsInvoking(std::string_view name) const {
  // An empty name asks about any pending call, not one with an empty name.
  return World::Get().IsInvoking(this, name, name.empty());
}

}  // namespace engine
