// framework/notify_controller.h: the command channel of a scene and its observers.
//
// A command is announced to the scene's observers, then executes itself:
//   1. chain observers, chain by chain in the order the chain points were declared, each chain
//      in registration order;
//   2. plain observers, in container order;
//   3. cmd.Excute().
//
// Rules:
// - Scene objects register themselves: the scene hands every new object to Add and every
//   destroyed one to Remove; objects that are neither INotify nor IChainNotify are ignored. An
//   IChainNotify object never becomes a plain observer.
// - SendCmd runs the command at once, then the posted ones (unless a dispatch is already
//   running, which then goes on with them). PostCmd only queues. The frame loop dispatches nothing.
// - An error from an observer or a command reaches the caller; the commands still queued stay
//   queued for the next DispatchCmd, and the channel stays usable.
// - Declare chain points before the chain observers of the scene are made; an observer made
//   earlier is logged and left unregistered.
// - Main thread only.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/scene_containers.h"

namespace Norvane {

class ICommand {
 public:
  virtual ~ICommand() = default;
  virtual void Excute() = 0;
};
using CommandPtr = std::shared_ptr<ICommand>;

// Called with each command of the scene before the command executes.
class INotify {
 public:
  virtual ~INotify() = default;
  virtual void OnNotify(ICommand& cmd) = 0;
};

// An observer attached to a named chain point; an empty name attaches nowhere.
class IChainNotify : public INotify {
 public:
  virtual std::string ChainPoint() const = 0;
};

class ICommandOperation {
 public:
  virtual ~ICommandOperation() = default;
  virtual void SendCmd(ICommand& cmd) = 0;
  virtual void PostCmd(CommandPtr cmd) = 0;
  virtual void DispatchCmd() = 0;
};

class IChainOperation {
 public:
  virtual ~IChainOperation() = default;
  virtual void InitChainPoints(const std::vector<std::string>& chainPoints) = 0;
};

class IObserverController {
 public:
  virtual ~IObserverController() = default;
  virtual void Add(const std::shared_ptr<SceneObject>& obj) = 0;
  virtual void Remove(SceneObject* obj) = 0;
  virtual void ObserverNotify(ICommand& cmd) = 0;
};

class IChainController {
 public:
  virtual ~IChainController() = default;
  virtual void InitChainPoints(const std::vector<std::string>& list) = 0;
  virtual void Add(const std::shared_ptr<SceneObject>& obj) = 0;
  virtual void Remove(SceneObject* obj) = 0;
  virtual void ChainNotify(ICommand& cmd) = 0;
};

class INotifyController {
 public:
  virtual ~INotifyController() = default;
  virtual void InitChainPoints(const std::vector<std::string>& list) = 0;
  virtual void Add(const std::shared_ptr<SceneObject>& obj) = 0;
  virtual void Remove(SceneObject* obj) = 0;
  virtual void SendCmd(ICommand& cmd) = 0;
  virtual void PostCmd(CommandPtr cmd) = 0;
  virtual void DispatchCmd() = 0;
};

class ObserverController : public IObserverController {
 public:
  void Add(const std::shared_ptr<SceneObject>& obj) override { observerContainer.Add(obj); }
  void Remove(SceneObject* obj) override { observerContainer.Remove(obj); }
  void ObserverNotify(ICommand& cmd) override;
  const ObserverContainer& observers() const { return observerContainer; }

 private:
  ObserverContainer observerContainer;
};

class ChainController : public IChainController {
 public:
  // Appends one chain per name, after those declared before; a name declared twice is logged
  // and its second declaration refused.
  void InitChainPoints(const std::vector<std::string>& list) override;
  void Add(const std::shared_ptr<SceneObject>& obj) override;
  void Remove(SceneObject* obj) override;
  void ChainNotify(ICommand& cmd) override;

  size_t ChainCount() const { return mainList.size(); }
  // The chain of a declared point, or null.
  const ChainContainer* Chain(const std::string& chainPoint) const;

 private:
  ChainContainer* Find(SceneObject* obj, std::string& name) const;

  std::vector<std::unique_ptr<ChainContainer>> mainList;
  std::unordered_map<std::string, ChainContainer*> chainDic;
};

class NotifyController : public INotifyController {
 public:
  NotifyController() = default;
  NotifyController(const NotifyController&) = delete;
  NotifyController& operator=(const NotifyController&) = delete;

  void InitChainPoints(const std::vector<std::string>& list) override {
    chainController.InitChainPoints(list);
  }
  void Add(const std::shared_ptr<SceneObject>& obj) override;
  void Remove(SceneObject* obj) override;
  void SendCmd(ICommand& cmd) override;
  void PostCmd(CommandPtr cmd) override;
  void DispatchCmd() override;

  bool IsDispatching() const { return isDispatching_; }
  size_t QueuedCount() const { return cmdQue.size(); }
  const ObserverController& observers() const { return observerController; }
  const ChainController& chains() const { return chainController; }

 private:
  void CallCmd(ICommand& cmd);

  ObserverController observerController;
  ChainController chainController;
  std::deque<CommandPtr> cmdQue;
  bool isDispatching_ = false;
};

}  // namespace Norvane
