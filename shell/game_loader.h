// shell/game_loader.h: the behaviour in every engine scene that wires the scene up when created:
// attaches the logical scene class of the same name with a fresh routine host, makes the
// persistent managers on the first scene of the run, installs the framework log output, and
// removes itself.
#pragma once

#include <string>

#include "engine/behaviour.h"

namespace Lumo {

class GameLoader : public engine::Behaviour {
 public:
  void Awake() override;

 private:
  void AttachSceneClass(const std::string& sceneName);
  void CreateRoutineHost();
  void CreatePersistentManagers();
};

}  // namespace Lumo
