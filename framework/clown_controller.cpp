/*
 * Holds the clowns handed to Run until an Update finds them completed, starting each one that is
 * not running yet.
 */
#include "framework/clown_controller.h"

#include <algorithm>

#include "framework/log.h"

namespace Norvane {

ClownController* ClownController::Require(const char* action) {
  if (!instance_) NorvaneFrameworkLog::Error("{0}: no ClownController in this scene", action);
  return instance_.get();
}

void ClownController::Run(ClownPtr clown) {
  if (clown) clownList.push_back(std::move(clown));
}

void ClownController::Update() {
  if (clownList.empty()) return;
  // A clown's start may call Run or Forget and change clownList, so the loop needs its own list,
  // whose pointers also keep each clown alive past Forget.
  std::vector<ClownPtr> walk = clownList;
  for (const ClownPtr& clown : walk) {
    if (!clown->IsRunning()) clown->InnerRun();
    if (clown->IsCompleted()) {
      Forget(clown.get());
      clown->Destroy();
    }
  }
}

void ClownController::Forget(const IClown* clown) {
  auto it = std::find_if(clownList.begin(), clownList.end(),
                         [clown](const ClownPtr& c) { return c.get() == clown; });
  if (it != clownList.end()) clownList.erase(it);
}

}  // namespace Norvane
