// framework/clown_sequence.h: clowns on a time line. A sequence is itself a clown, so it nests.
//
//   auto seq = ClownSequenceBuilder()
//                  .Append(walk)            // 0 .. walk's BlockTime
//                  .AppendInterval(0.5f)    // a pause
//                  .AppendCallback([] {})   // at the end of the pause
//                  .OnComplete([] {})
//                  .Build();
//   seq->Run();
//
// Rules:
// - Insert(t, c) places c from t to t + c's BlockTime and extends the time line to its end;
//   Append inserts at the current end. InsertCallback never extends the time line, so a callback
//   placed beyond the end never runs.
// - Members start when the sequence's clock reaches their start (>=), in insertion order; each
//   completes by its own clock. The sequence completes on the update at which its clock passes
//   the end of the time line (>), and calls its OnComplete callback once.
// - Kill() kills the running members, leaves the others unstarted, and calls no callback.
// - Destroy() destroys every member with the sequence.
#pragma once

#include <memory>
#include <vector>

#include "framework/clown.h"

namespace Norvane {

class IClownSequence : public IClown {
 public:
  virtual IClownSequence& Append(ClownPtr clown) = 0;
  virtual IClownSequence& Insert(float insert, ClownPtr clown) = 0;
  virtual IClownSequence& AppendInterval(float interval) = 0;
  virtual IClownSequence& AppendCallback(ClownCallback callback) = 0;
  virtual IClownSequence& InsertCallback(float insert, ClownCallback callback) = 0;
};

class ClownSequence : public ClownState<IClownSequence> {
 public:
  void Update() override;
  void Destroy() override;

  ClownSequence& Append(ClownPtr clown) override;
  ClownSequence& Insert(float insert, ClownPtr clown) override;
  ClownSequence& AppendInterval(float interval) override;
  ClownSequence& AppendCallback(ClownCallback callback) override;
  ClownSequence& InsertCallback(float insert, ClownCallback callback) override;

  // The end of the time line.
  float BlockTime() const override { return latestInsertTime; }
  void Run() override;
  void Kill() override;
  void InnerRun() override;

  const std::vector<ClownPtr>& members() const { return sequencedClowns; }

 private:
  void RunSequence();

  std::vector<ClownPtr> sequencedClowns;
  float latestInsertTime = 0;
};

class IClownSequenceBuilder {
 public:
  virtual ~IClownSequenceBuilder() = default;
  virtual IClownSequenceBuilder& Append(ClownPtr clown) = 0;
  virtual IClownSequenceBuilder& Insert(float insert, ClownPtr clown) = 0;
  virtual IClownSequenceBuilder& AppendInterval(float interval) = 0;
  virtual IClownSequenceBuilder& AppendCallback(ClownCallback callback) = 0;
  virtual IClownSequenceBuilder& InsertCallback(float insert, ClownCallback callback) = 0;
  virtual IClownSequenceBuilder& OnComplete(ClownCallback completedCallback) = 0;
  virtual std::shared_ptr<ClownSequence> Build() = 0;
};

// Makes its sequence in the current scene when the builder is made.
class ClownSequenceBuilder : public IClownSequenceBuilder {
 public:
  ClownSequenceBuilder() : sequence(SceneObject::Create<ClownSequence>()) {}

  ClownSequenceBuilder& Append(ClownPtr clown) override {
    sequence->Append(std::move(clown));
    return *this;
  }
  ClownSequenceBuilder& Insert(float insert, ClownPtr clown) override {
    sequence->Insert(insert, std::move(clown));
    return *this;
  }
  ClownSequenceBuilder& AppendInterval(float interval) override {
    sequence->AppendInterval(interval);
    return *this;
  }
  ClownSequenceBuilder& AppendCallback(ClownCallback callback) override {
    sequence->AppendCallback(std::move(callback));
    return *this;
  }
  ClownSequenceBuilder& InsertCallback(float insert, ClownCallback callback) override {
    sequence->InsertCallback(insert, std::move(callback));
    return *this;
  }
  ClownSequenceBuilder& OnComplete(ClownCallback completedCallback) override {
    sequence->OnComplete(std::move(completedCallback));
    return *this;
  }
  std::shared_ptr<ClownSequence> Build() override { return sequence; }

 private:
  std::shared_ptr<ClownSequence> sequence;
};

}  // namespace Norvane
