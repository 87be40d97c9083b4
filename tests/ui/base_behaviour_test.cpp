/*
 * Checks that timers, routines, event handlers and tweens started through a behaviour end with it,
 * and that it stops tracking those that ended earlier. Owner adds a counting event handler to the
 * base class, and the fixture asks the scene's loop directly how many handlers it holds for Ping.
 * The tests start something, step frames, then destroy the owner or remove the handler and look
 * for leftover activity.
 */
#include "ui/base_behaviour.h"

#include <gtest/gtest.h>

#include "engine/node.h"
#include "engine/object.h"
#include "engine/tween.h"
#include "framework/base_scene.h"
#include "tests/ui/scene_fixture.h"

namespace {

struct Ping : Norvane::BaseEvent {};

class Owner : public Lumo::BaseBehaviour {
 public:
  void OnPing(Ping&) { ++pings; }
  // Builds a new handler object at each call. Removal still works with a fresh one because
  // handlers are matched by what they bind, not by identity.
  Norvane::EventHandler Handler() { return Norvane::EventHandler::Bind(this, &Owner::OnPing); }
  int pings = 0;
};

class BaseBehaviourTest : public tessaro::test::SceneTest {
 protected:
  Owner* MakeOwner() { return engine::Node::Create("owner")->AddBehaviour<Owner>(); }
  size_t PingHandlers() { return scene()->loop().Handlers(typeid(Ping)).size(); }
};

// Has no end of its own, so the counter can stop only when the routine is stopped from outside.
// The counter must outlive the routine.
engine::Routine Forever(int* ticks) {
  for (;;) {
    ++*ticks;
    co_await engine::NextFrame{};
  }
}

// Everything a behaviour started through its own operations ends with it.
TEST_F(BaseBehaviourTest, DestroyTearsDownWhatItStarted) {
  Owner* owner = MakeOwner();
  int timerCalls = 0, routineTicks = 0;
  bool tweenCompleted = false;
  float tweened = 0;

  owner->StartOnceTimer([&](Lumo::ITimer&) { ++timerCalls; }, 1.0f);
  Lumo::TimerPtr repeating = owner->StartTimer([&](Lumo::ITimer&) { ++timerCalls; }, 0.4f);
  owner->StartRoutine(Forever(&routineTicks));
  owner->AddEvent<Ping>(owner->Handler());
  engine::Node* tweenTarget = engine::Node::Create("target");
  // The tween's target is a separate node that is not destroyed, so it must be the owner's end
  // that stops the tween.
  owner->SetTweenAutoDestory(engine::tween::Float(tweenTarget, 0, 1, 2.0f, [&](float v) {
                               tweened = v;
                             }).OnComplete([&] { tweenCompleted = true; }));

  Step(5, 0.1f);  // 0.5 s: the one-shot has not fired, the repeating one fired once
  EXPECT_EQ(timerCalls, 1);
  EXPECT_GT(routineTicks, 0);
  EXPECT_EQ(PingHandlers(), 1u);

  engine::Destroy(owner->node());
  Step(1, 0.1f);
  // Sampled after the frame that carries out the destroy, since that frame may still advance both
  // values.
  int ticksAtDestroy = routineTicks;
  float tweenAtDestroy = tweened;
  // This brings the total to 2.6 s, past the 1 s one-shot and the 2 s tween, so anything still
  // running would show.
  Step(20, 0.1f);

  EXPECT_EQ(timerCalls, 1) << "the one-shot and the repeating timer must not fire after destroy";
  EXPECT_FALSE(repeating->IsAlive());
  EXPECT_EQ(routineTicks, ticksAtDestroy);
  EXPECT_EQ(PingHandlers(), 0u);
  EXPECT_FALSE(tweenCompleted);
  EXPECT_EQ(tweened, tweenAtDestroy);
}

TEST_F(BaseBehaviourTest, EventsReachTheOwnerUntilRemoved) {
  Owner* owner = MakeOwner();
  owner->AddEvent<Ping>(owner->Handler());
  owner->SendEvent(Ping{});
  EXPECT_EQ(owner->pings, 1);
  // SendEvent reached the handler before returning, whereas a posted event waits in a queue, so
  // the count must not change yet.
  owner->PostEvent(std::make_shared<Ping>());
  EXPECT_EQ(owner->pings, 1);
  Step(1);  // the scene's update drains posted events
  EXPECT_EQ(owner->pings, 2);
  owner->RemoveEvent<Ping>(owner->Handler());
  owner->SendEvent(Ping{});
  EXPECT_EQ(owner->pings, 2);
  EXPECT_EQ(owner->trackedEventCount(), 0u);
}

// A handler removed by its owner and registered again by someone else stays registered when
// the owner is destroyed.
TEST_F(BaseBehaviourTest, RemovedHandlerIsNotRemovedAgainAtDestroy) {
  Owner* owner = MakeOwner();
  owner->AddEvent<Ping>(owner->Handler());
  owner->RemoveEvent<Ping>(owner->Handler());
  // Registers the same binding with the scene directly, outside the owner's tracking. If the owner
  // still remembered its removed handler, its destruction would take this one away.
  scene()->AddEvent<Ping>(owner->Handler());
  engine::Destroy(owner->node());
  Step(1);
  EXPECT_EQ(PingHandlers(), 1u);
}

TEST_F(BaseBehaviourTest, FinishedOneShotsAreNotKeptTracked) {
  Owner* owner = MakeOwner();
  for (int i = 0; i < 5; ++i) owner->StartOnceTimer(nullptr, 0.1f);
  Step(2, 0.1f);
  // The first five ran out within the 0.2 s stepped, so after this sixth start one timer is
  // tracked, not six.
  owner->StartOnceTimer(nullptr, 0.1f);
  EXPECT_EQ(owner->trackedTimerCount(), 1u);
}

}  // namespace
