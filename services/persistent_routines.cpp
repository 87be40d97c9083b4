/*
 * Hands each routine to the installed starter, or to the routine manager when none is set; setting
 * an empty starter brings that fallback back.
 */
#include "services/persistent_routines.h"

#include "framework/routine_manager.h"

namespace Lumo {

namespace {
PersistentRoutines::Starter& starter() {
  static PersistentRoutines::Starter s;
  return s;
}
}  // namespace

void PersistentRoutines::SetStarter(Starter s) { starter() = std::move(s); }

engine::RoutineHandle PersistentRoutines::Start(engine::Routine routine) {
  if (starter()) return starter()(std::move(routine));
  return Norvane::RoutineManager::Instance().StartRoutine(std::move(routine));
}

}  // namespace Lumo
