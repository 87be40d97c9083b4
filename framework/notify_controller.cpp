/*
 * Sorts scene objects into chain or plain observers and takes commands past both before executing
 * them. Immediate commands skip the queue; posted ones wait in cmdQue for a drain, and
 * isDispatching_ keeps a nested call from starting a second one.
 */
#include "framework/notify_controller.h"

namespace Norvane {

void ObserverController::ObserverNotify(ICommand& cmd) {
  auto e = observerContainer.GetEnumerator();
  while (e.MoveNext())
    if (auto* observer = dynamic_cast<INotify*>(e.Current().get())) observer->OnNotify(cmd);
}

void NotifyController::Add(const std::shared_ptr<SceneObject>& obj) {
  // IChainNotify derives from INotify, so it must be tested first; Remove repeats this order to
  // reach the same controller.
  if (dynamic_cast<IChainNotify*>(obj.get()))
    chainController.Add(obj);
  else if (dynamic_cast<INotify*>(obj.get()))
    observerController.Add(obj);
}

void NotifyController::Remove(SceneObject* obj) {
  if (dynamic_cast<IChainNotify*>(obj))
    chainController.Remove(obj);
  else if (dynamic_cast<INotify*>(obj))
    observerController.Remove(obj);
}

void NotifyController::CallCmd(ICommand& cmd) {
  chainController.ChainNotify(cmd);
  observerController.ObserverNotify(cmd);
  cmd.Excute();
}

void NotifyController::SendCmd(ICommand& cmd) {
  CallCmd(cmd);
  if (!isDispatching_) DispatchCmd();
}

void NotifyController::PostCmd(CommandPtr cmd) {
  if (cmd) cmdQue.push_back(std::move(cmd));
}

void NotifyController::DispatchCmd() {
  if (isDispatching_) return;
  isDispatching_ = true;
  // Cleared however the drain ends, so one failing command cannot block the channel for good.
  struct Clear {
    bool& flag;
    ~Clear() { flag = false; }
  } clear{isDispatching_};
  while (!cmdQue.empty()) {
    // Taken off the queue before it runs, so a command that throws is not run again by the next
    // dispatch.
    CommandPtr cmd = std::move(cmdQue.front());
    cmdQue.pop_front();
    CallCmd(*cmd);
  }
}

}  // namespace Norvane
