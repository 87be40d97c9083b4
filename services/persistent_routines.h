// services/persistent_routines.h: work that must outlive scene loads (the login, analytics posts,
// the remote update) runs on one persistent routine host.
//
// Rules:
// - The game manager installs its host when it is created and removes it when destroyed.
// - Without an installed host, routines run on the current scene's host (GI::RoutineMgr) and
//   die with that scene.
// - Main thread only.
#pragma once

#include <functional>

#include "engine/routine.h"

namespace Lumo {

class PersistentRoutines {
 public:
  using Starter = std::function<engine::RoutineHandle(engine::Routine)>;
  static void SetStarter(Starter starter);
  static engine::RoutineHandle Start(engine::Routine routine);
};

}  // namespace Lumo
