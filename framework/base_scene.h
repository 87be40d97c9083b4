// framework/base_scene.h: the logical scene of an engine scene.
//
// Each frame (Update, called by the game manager):
//   1. start pass: objects made since the last update get Start() in the order they were made,
//      and join the update container unless they destroyed themselves; objects made during the
//      pass wait for the next frame;
//   2. update pass: Update() on every started object in slot order; an object destroyed during
//      the pass is not updated afterwards, one made during it waits for the next frame;
//   3. event drain: posted events are sent in posting order (Drain of EventLoop).
// Commands posted with PostCmd are not dispatched here.
//
// Rules:
// - Errors from Start, Update or an event handler leave Update(); objects whose Start had not yet
//   run wait for the next start pass, none is started twice.
// - Destroy() stops the scene's routines, then runs OnDestroy(); once, later calls do nothing.
//   Objects, handlers, commands and observers are abandoned with the scene, not destroyed one by
//   one.
// - SceneName is the simple class name ("GameScene").
// - Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"
#include "framework/event_loop.h"
#include "framework/notify_controller.h"
#include "framework/routine_manager.h"
#include "framework/scene_containers.h"

namespace Norvane {

class IMemoryDetector {
 public:
  virtual ~IMemoryDetector() = default;
  virtual void MemoryReport(const std::string& filePath) = 0;
};

class BaseScene : public std::enable_shared_from_this<BaseScene>,
                  public IEventOperation,
                  public ICommandOperation,
                  public IChainOperation,
                  public IRoutineManager,
                  public IMemoryDetector {
 public:
  BaseScene() = default;
  BaseScene(const BaseScene&) = delete;
  BaseScene& operator=(const BaseScene&) = delete;
  ~BaseScene() override = default;

  const std::string& SceneName() const;
  void SetSceneRoutine(SceneRoutineHost* host) { sceneRoutine_ = host; }
  SceneRoutineHost* SceneRoutine() const { return sceneRoutine_.get(); }

  virtual void Add(const std::shared_ptr<SceneObject>& obj);
  virtual void Remove(SceneObject* obj);
  virtual void Update();
  virtual void Destroy();
  virtual void Init() {}
  virtual void OnDestroy() {}
  bool IsDestroyed() const { return destroyed_; }

  // --- events (IEventOperation) ---
  using IEventOperation::AddEvent;
  using IEventOperation::RemoveEvent;
  using IEventOperation::SendEvent;
  void AddEvent(std::type_index type, EventHandler del) override;
  void RemoveEvent(std::type_index type, const EventHandler& del) override;
  void SendEvent(BaseEvent& ev) override;
  void PostEvent(EventPtr ev) override;

  // --- commands and chains ---
  void SendCmd(ICommand& cmd) override { notifyController_.SendCmd(cmd); }
  void PostCmd(CommandPtr cmd) override { notifyController_.PostCmd(std::move(cmd)); }
  void DispatchCmd() override { notifyController_.DispatchCmd(); }
  void InitChainPoints(const std::vector<std::string>& chainPoints) override {
    notifyController_.InitChainPoints(chainPoints);
  }

  // --- routines, on the scene's routine host ---
  engine::RoutineHandle StartRoutine(engine::Routine routine) override;
  void StopRoutine(engine::RoutineHandle routine) override;
  void StopAllRoutines() override;

  // Writes a report of the scene's objects and handlers to `filePath` (GB2312, CRLF lines).
  // False, with a logged error, when the file cannot be written.
  void MemoryReport(const std::string& filePath) override;
  bool WriteMemoryReport(const std::string& filePath) const;

  // --- diagnostics ---
  const std::vector<std::shared_ptr<SceneObject>>& pending() const { return preContainer_; }
  const UpdateContainer& updateContainer() const { return updateContainer_; }
  const NotifyController& notifyController() const { return notifyController_; }
  const EventLoop& loop() const { return loop_; }

 private:
  void StartPass();

  mutable std::string sceneName_;
  std::vector<std::shared_ptr<SceneObject>> preContainer_;
  UpdateContainer updateContainer_;
  NotifyController notifyController_;
  EventLoop loop_;
  engine::Ref<SceneRoutineHost> sceneRoutine_;
  bool destroyed_ = false;
};

}  // namespace Norvane
