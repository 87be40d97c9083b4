/*
 * Carries a timed action from its start in InnerRun to completion, either at once or on the update
 * whose clock reaches the block time.
 */
#include "framework/clown.h"

#include "framework/clown_controller.h"

namespace Norvane {

void Clown::InnerRun() {
  isRunning_ = true;
  Excute();
  // Tested after Excute, so a block time set there still decides whether the clown completes at
  // once.
  if (blockTime_ == 0) {
    isCompleted_ = true;
    OnCompleted();
  }
}

void Clown::Update() {
  if (!AdvanceClock()) return;
  if (blockTime_ <= m_time) {
    isCompleted_ = true;
    OnCompleted();
    if (onComplete_) onComplete_();
  }
}

void Clown::Kill() {
  OnKill();
  isCompleted_ = true;
}

void Clown::Run() {
  ClownController* controller = ClownController::Require("Clown Run");
  if (!controller) return;
  controller->Run(std::static_pointer_cast<Clown>(shared_from_this()));
}

void Clown::Destroy() {
  ClownController* controller = ClownController::Require("Clown Destroy");
  if (!controller) return;
  controller->Forget(this);
  SceneObject::Destroy(this);
}

}  // namespace Norvane
