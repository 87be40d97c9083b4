// Routines: started for a behaviour, resumed by the frame loop after Update until they finish,
// their owner goes away or they are stopped.
#include "engine/routine.h"

#include <algorithm>
#include <string>

#include "engine/log.h"
#include "engine/time.h"
#include "runtime/core/world.h"

namespace engine {

// ---------------------------------------------------------------- routines

RoutineHandle World::StartRoutine(Behaviour* owner, Routine r) {
  // Runs the first step before returning, so the routine may already be finished when the caller
  // gets its handle.
  if (!r.valid()) return {};
  if (!owner || owner->destroyed_ || !owner->node_ || !owner->node_->activeInHierarchy_) {
    Log::Warning("StartRoutine: " + (owner ? owner->typeName() : std::string("null")) +
                 " is not active; the routine does not run");
    return {};
  }
  auto e = std::make_unique<RoutineEntry>();
  e->id = nextRoutineId_++;
  e->owner = owner;
  e->ownerPtr = owner;
  e->stack.push_back(r.Release());
  // Refers to the heap object, not the vector element: the step below may start other routines and
  // make routines_ reallocate.
  RoutineEntry& ref = *e;
  routines_.push_back(std::move(e));
  RoutineHandle h{ref.id};
  if (!StepRoutine(ref)) DestroyRoutine(ref);
  return h;
}

// A coroutine cannot be destroyed while it is executing, so a routine that stops itself is only
// marked, and StepRoutine finishes the job.
void World::DestroyRoutine(RoutineEntry& e) {
  if (e.running) {
    e.stopped = true;  // destroyed once its current step returns
    return;
  }
  // The innermost child goes first, its callers after it.
  for (auto it = e.stack.rbegin(); it != e.stack.rend(); ++it) it->destroy();
  e.stack.clear();
  e.stopped = true;
}

void World::StopRoutine(Behaviour* owner, RoutineHandle h) {
  for (auto& e : routines_)
    if (e->id == h.id && e->ownerPtr == owner && !e->stopped) DestroyRoutine(*e);
}

void World::StopRoutinesOf(const Behaviour* owner) {
  for (auto& e : routines_)
    if (e->ownerPtr == owner && !e->stopped) DestroyRoutine(*e);
}

int World::routineCount() const {
  int n = 0;
  for (auto& e : routines_)
    if (!e->stopped) ++n;
  return n;
}

// Resumes the innermost coroutine and keeps going through finished children and new ones until
// something has to wait. Returns false when the routine is over, by finishing, failing or being
// stopped; the caller then calls DestroyRoutine.
bool World::StepRoutine(RoutineEntry& e) {
  using Kind = Routine::Wait::Kind;
  for (;;) {
    Routine::Handle h = e.stack.back();
    e.running = true;
    h.resume();
    e.running = false;
    if (e.stopped) {
      // DestroyRoutine sets this again once the frames are gone.
      e.stopped = false;
      DestroyRoutine(e);
      return false;
    }
    auto& promise = h.promise();
    if (promise.error) {
      std::exception_ptr err = promise.error;
      try {
        std::rethrow_exception(err);
      } catch (...) {
        ReportException(e.owner.get(), "routine");
      }
      return false;
    }
    if (h.done()) {
      h.destroy();
      e.stack.pop_back();
      if (e.stack.empty()) return false;
      continue;  // the parent goes on at once
    }
    Routine::Wait& w = promise.wait;
    if (w.kind == Kind::Child) {
      Routine::Handle child = w.child;
      // Cleared because the stack now holds the child's handle; the copy above must be taken
      // first.
      w = Routine::Wait{};
      e.stack.push_back(child);
      continue;  // a child runs at once up to its first wait
    }
    // RoutineReady compares against this frame, so a wait lasts at least until the next one, even
    // for zero seconds.
    e.suspendedFrame = Time::frameCount();
    if (w.kind == Kind::Scaled) e.deadline = Time::time() + double(w.seconds);
    if (w.kind == Kind::Realtime) e.deadline = Time::unscaledTime() + double(w.seconds);
    return true;
  }
}

bool World::RoutineReady(RoutineEntry& e) {
  using Kind = Routine::Wait::Kind;
  if (Time::frameCount() <= e.suspendedFrame) return false;
  Routine::Wait& w = e.stack.back().promise().wait;
  switch (w.kind) {
    case Kind::None:
    case Kind::NextFrame:
      return true;
    case Kind::Scaled:
      // The small tolerance absorbs rounding: a 0.5 second wait begun at 2.0 has its deadline at
      // 2.5 and is ready at 2.4999995.
      return Time::time() >= e.deadline - 1e-6;
    case Kind::Realtime:
      return Time::unscaledTime() >= e.deadline - 1e-6;
    case Kind::Until:
      return !w.predicate || w.predicate();
    case Kind::Operation:
      return !w.operation || w.operation->isDone();
    case Kind::Child:
      return true;
  }
  return true;
}

void World::RunRoutines() {
  // The count is fixed up front: routines started during this pass are appended beyond it and have
  // already run their first step. Indexing stays valid if the vector grows.
  const size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineEntry& e = *routines_[i];
    if (e.stopped || e.stack.empty()) continue;
    if (!e.owner) {
      DestroyRoutine(e);
      continue;
    }
    bool ready = false;
    // An Until predicate is caller code and may throw; that ends its own routine and the others
    // still run.
    try {
      ready = RoutineReady(e);
    } catch (...) {
      ReportException(e.owner.get(), "routine wait");
      DestroyRoutine(e);
      continue;
    }
    if (ready && !StepRoutine(e)) DestroyRoutine(e);
  }
}

}  // namespace engine
