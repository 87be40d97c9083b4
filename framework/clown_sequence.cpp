/*
 * Plays clowns along a time line measured by the sequence's own clock. The insert methods record
 * members with their start and end times, and RunSequence does the playing, first from InnerRun
 * and then from each Update that moves the clock. It starts the members that are due but does not
 * end them.
 */
#include "framework/clown_sequence.h"

#include "framework/clown_controller.h"

namespace Norvane {

ClownSequence& ClownSequence::Insert(float insert, ClownPtr clown) {
  if (!clown) return *this;
  clown->SetSequenceStartTime(insert);
  // The block time is read only here, so a nested sequence should be filled before it is inserted.
  // A clown of 3 seconds inserted at 2 ends at 5, and moves the end of the line only if that was
  // below 5.
  clown->SetSequenceEndTime(insert + clown->BlockTime());
  if (latestInsertTime < clown->SequenceEndTime()) latestInsertTime = clown->SequenceEndTime();
  sequencedClowns.push_back(std::move(clown));
  return *this;
}

ClownSequence& ClownSequence::Append(ClownPtr clown) {
  return Insert(latestInsertTime, std::move(clown));
}

ClownSequence& ClownSequence::AppendInterval(float interval) {
  latestInsertTime += interval;
  return *this;
}

ClownSequence& ClownSequence::InsertCallback(float insert, ClownCallback callback) {
  std::shared_ptr<BaseScene> home = scene();
  auto clown = home ? SceneObject::CreateIn<CallbackClown>(*home, std::move(callback))
                    : SceneObject::Create<CallbackClown>(std::move(callback));
  clown->SetSequenceStartTime(insert);
  clown->SetSequenceEndTime(insert);
  sequencedClowns.push_back(std::move(clown));
  return *this;
}

ClownSequence& ClownSequence::AppendCallback(ClownCallback callback) {
  return InsertCallback(latestInsertTime, std::move(callback));
}

void ClownSequence::InnerRun() {
  isRunning_ = true;
  RunSequence();
}

void ClownSequence::Update() {
  // A completed or killed sequence stays still: no late member starts, no second callback.
  if (!AdvanceClock()) return;
  RunSequence();
}

void ClownSequence::RunSequence() {
  // Indexes, not iterators: a member's start may append to the sequence.
  for (size_t i = 0; i < sequencedClowns.size(); ++i) {
    // This copy keeps the member reachable if its start appends and the vector reallocates.
    ClownPtr member = sequencedClowns[i];
    if (member->IsCompleted() || member->IsRunning()) continue;
    if (m_time >= member->SequenceStartTime()) member->InnerRun();
  }
  // The end is read after the loop, so a clown appended by a starting member still extends the
  // line. At time 0 even an empty sequence is not past its end, so InnerRun leaves it for a later
  // update.
  if (m_time > latestInsertTime) {
    isCompleted_ = true;
    if (onComplete_) onComplete_();
  }
}

void ClownSequence::Kill() {
  for (const ClownPtr& member : sequencedClowns)
    if (member && member->IsRunning() && !member->IsCompleted()) member->Kill();
  isCompleted_ = true;
}

void ClownSequence::Run() {
  ClownController* controller = ClownController::Require("ClownSequence Run");
  if (!controller) return;
  controller->Run(std::static_pointer_cast<ClownSequence>(shared_from_this()));
}

void ClownSequence::Destroy() {
  ClownController* controller = ClownController::Require("ClownSequence Destroy");
  if (!controller) return;
  std::vector<ClownPtr> members = sequencedClowns;
  for (const ClownPtr& member : members)
    if (member) member->Destroy();
  controller->Forget(this);
  SceneObject::Destroy(this);
}

}  // namespace Norvane
