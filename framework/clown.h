// framework/clown.h: timed actions. A clown acts when it starts (Excute), then blocks for
// BlockTime seconds of scaled game time before it counts as completed.
//
//   auto c = Norvane::SceneObject::Create<Norvane::CallbackClown>([] { ... });
//   c->Run();  // started by the scene's clown controller at its next update
//
// Rules:
// - Clowns are scene objects: their clocks advance in the scene's update pass.
// - A clown with BlockTime 0 completes inside its start, and its OnComplete callback is never
//   called; a longer one calls it on the update at which its clock reaches BlockTime.
// - Kill() completes a clown without completion hook or callback.
// - Run() and Destroy() need the scene's clown controller (uniform scenes have one); without it
//   they log an error and do nothing.
#pragma once

#include <functional>

#include "engine/time.h"
#include "framework/scene_object.h"

namespace Norvane {

using ClownCallback = std::function<void()>;

// The operations sequences and the controller use.
class IInnerClown {
 public:
  virtual ~IInnerClown() = default;
  virtual void Destroy() = 0;
  virtual void InnerRun() = 0;
};

class IClown : public IInnerClown {
 public:
  virtual bool IsRunning() const = 0;
  virtual bool IsCompleted() const = 0;
  virtual float SequenceStartTime() const = 0;
  virtual void SetSequenceStartTime(float t) = 0;
  virtual float SequenceEndTime() const = 0;
  virtual void SetSequenceEndTime(float t) = 0;
  virtual float BlockTime() const = 0;
  virtual void Run() = 0;
  virtual void OnComplete(ClownCallback completedCallback) = 0;
  virtual void Kill() = 0;
};
using ClownPtr = std::shared_ptr<IClown>;

// What a clown and a sequence of clowns both keep: whether it runs or has completed, its clock,
// its place on the time line of a sequence it is in, and its completion callback.
template <class Interface>
class ClownState : public SceneObject, public Interface {
 public:
  bool IsRunning() const override { return isRunning_; }
  bool IsCompleted() const override { return isCompleted_; }
  float SequenceStartTime() const override { return sequenceStartTime_; }
  void SetSequenceStartTime(float t) override { sequenceStartTime_ = t; }
  float SequenceEndTime() const override { return sequenceEndTime_; }
  void SetSequenceEndTime(float t) override { sequenceEndTime_ = t; }
  void OnComplete(ClownCallback completedCallback) override {
    onComplete_ = std::move(completedCallback);
  }

  // Seconds since the clown started.
  float time() const { return m_time; }

 protected:
  // Moves the clock on by the frame's scaled time; false, the clock still, unless it runs and
  // has not completed.
  bool AdvanceClock() {
    if (!isRunning_ || isCompleted_) return false;
    m_time += engine::Time::deltaTime();
    return true;
  }

  bool isRunning_ = false;
  bool isCompleted_ = false;
  float m_time = 0;
  ClownCallback onComplete_;

 private:
  float sequenceStartTime_ = 0;
  float sequenceEndTime_ = 0;
};

class Clown : public ClownState<IClown> {
 public:
  void Update() override;
  void Destroy() override;

  float BlockTime() const override { return blockTime_; }
  void Run() override;
  void Kill() override;
  void InnerRun() override;

 protected:
  virtual void Excute() {}
  virtual void OnCompleted() {}
  virtual void OnKill() {}
  void SetBlockTime(float seconds) { blockTime_ = seconds; }

 private:
  float blockTime_ = 0;
};

// A clown that calls a function when it starts and completes at once.
class CallbackClown : public Clown {
 public:
  explicit CallbackClown(ClownCallback callback) : _callback(std::move(callback)) {}

 protected:
  void Excute() override {
    if (_callback) _callback();
  }

 private:
  ClownCallback _callback;
};

}  // namespace Norvane
