/*
 * Steps frames of chosen length and compares the frames in which timers fire, and the time they
 * have counted, with expected values. A table covers the counting rules; separate tests cover
 * control calls on a timer, a scene switch and a callback that kills its own timer. A timer fires
 * in the frame in which its current time reaches the duration, and the excess is carried into the
 * next period. The TimerPtr held by a test keeps the timer readable after it has died.
 */
#include "ui/timer.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/node.h"
#include "engine/object.h"
#include "engine/time.h"
#include "tests/ui/scene_fixture.h"
#include "ui/base_behaviour.h"

namespace {

using Lumo::ITimer;
using Lumo::TimerManager;
using Lumo::TimerPtr;

class TimerTest : public tessaro::test::SceneTest {};

enum class Made { Create, Start, StartOnce };

// Adds nothing, because the table needs just a behaviour that can make a timer and then be
// destroyed.
class Owner : public Lumo::BaseBehaviour {};

// The trailing members have defaults, so plain rows omit them, while a row that sets a later one
// must fill those before it with 0 or false.
struct TimerCase {
  const char* name;
  Made made;
  float duration;
  std::vector<float> frames;   // dt of each frame
  std::vector<int> triggerAt;  // 1-based frames in which the callback ran
  float allTime;               // AllTime after the last frame
  // What is left after the last trigger, as firing subtracts one duration instead of resetting to
  // zero. A zero duration subtracts nothing, so there it equals AllTime.
  float curTime;               // CurTime after the last frame
  bool runningAfter;
  // Not the same as running: a created timer that was never started is alive but not running,
  // while a one-shot that has fired is neither.
  bool aliveAfter;
  // Optional twists, by 1-based frame (0: none), applied before that frame runs.
  int pauseAt = 0;
  int continueAt = 0;
  bool unscaledUnderZeroScale = false;  // time scale 0, the timer counts unscaled time
  int destroyOwnerAt = 0;               // made through a behaviour that is destroyed then
};

TEST_F(TimerTest, CountsTriggersAndCarriesExcessTime) {
  // In the first row the time reaches 1.2 at frame 4 and keeps 0.2, reaches 1.1 at frame 7 and
  // keeps 0.1, then lands on 1.0 at frame 10. A 0.35 s frame on a 0.1 s timer fires once and keeps
  // 0.25, as a frame triggers at most once. In the paused row frames 3 to 5 add nothing, so 0.8
  // becomes 1.2 at frame 6, and the 0.2 kept reaches 1.0 at frame 8.
  const std::vector<TimerCase> cases = {
      {"repeat 1s under 0.3s frames",
       Made::Start,
       1.0f,
       std::vector<float>(10, 0.3f),
       {4, 7, 10},
       3.0f,
       0.0f,
       true,
       true},
      {"long frame triggers once", Made::Start, 0.1f, {0.35f}, {1}, 0.35f, 0.25f, true, true},
      {"zero duration every frame",
       Made::Start,
       0.0f,
       std::vector<float>(4, 0.1f),
       {1, 2, 3, 4},
       0.4f,
       0.4f,
       true,
       true},
      {"one-shot stops and dies",
       Made::StartOnce,
       0.5f,
       std::vector<float>(6, 0.2f),
       {3},
       0.6f,
       0.1f,
       false,
       false},
      {"created timer never runs",
       Made::Create,
       0.1f,
       std::vector<float>(5, 0.1f),
       {},
       0.0f,
       0.0f,
       false,
       true},
      {"paused frames do not count",
       Made::Start,
       1.0f,
       std::vector<float>(8, 0.4f),
       {6, 8},
       2.0f,
       0.0f,
       true,
       true,
       /*pauseAt*/ 3,
       /*continueAt*/ 6},
      {"unscaled ignores time scale 0",
       Made::Start,
       0.5f,
       std::vector<float>(5, 0.2f),
       {3, 5},
       1.0f,
       0.0f,
       true,
       true,
       0,
       0,
       /*unscaled*/ true},
      {"owner destroyed before the one-shot",
       Made::StartOnce,
       1.0f,
       std::vector<float>(10, 0.1f),
       {},
       0.6f,
       0.6f,
       false,
       false,
       0,
       0,
       false,
       /*destroyOwnerAt*/ 6},  // gone at frame 6's end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> fired;
    int frame = 0;
    int countInCallback = -1;
    auto cb = [&](ITimer& t) {
      fired.push_back(frame);
      countInCallback = t.TriggerCount();
    };
    Owner* owner = engine::Node::Create("owner")->AddBehaviour<Owner>();
    // A behaviour is itself a timer manager, so the destroy row makes its timer through the owner;
    // the others use the shared manager. The cast gives both branches the same type.
    Lumo::ITimerManager& tm =
        c.destroyOwnerAt ? static_cast<Lumo::ITimerManager&>(*owner) : TimerManager::Instance();
    TimerPtr t = c.made == Made::Create  ? tm.CreateTimer(cb, c.duration)
                 : c.made == Made::Start ? tm.StartTimer(cb, c.duration)
                                         : tm.StartOnceTimer(cb, c.duration);
    if (c.unscaledUnderZeroScale) {
      t->SetUnscaled(true);
      engine::Time::SetTimeScale(0);
    }
    for (float dt : c.frames) {
      ++frame;
      if (frame == c.pauseAt) t->Pause();
      if (frame == c.continueAt) t->Continue();
      // The node goes at the end of the coming frame, so the timer still counts that frame and
      // stops at 0.6 s.
      if (frame == c.destroyOwnerAt) engine::Destroy(owner->node());
      Step(1, dt);
    }
    engine::Time::SetTimeScale(1);
    EXPECT_EQ(fired, c.triggerAt);
    EXPECT_NEAR(t->AllTime(), c.allTime, 1e-4);
    EXPECT_NEAR(t->CurTime(), c.curTime, 1e-4);
    EXPECT_EQ(t->IsRunning(), c.runningAfter);
    EXPECT_EQ(t->IsAlive(), c.aliveAfter);
    if (!fired.empty()) {
      // The count already includes the trigger in progress when the callback runs, so the last
      // value seen equals the number of calls.
      EXPECT_EQ(countInCallback, static_cast<int>(fired.size()));
    }
    // The callback refers to locals of this pass, so a repeating timer must not survive into the
    // next row. The zero-length frame below lets the destroy finish.
    t->Kill();
    if (!c.destroyOwnerAt) engine::Destroy(owner->node());
    Step(1, 0);
  }
}

TEST_F(TimerTest, PauseContinueRestartAndKill) {
  int fired = 0;
  TimerPtr t = TimerManager::Instance().StartTimer([&](ITimer&) { ++fired; }, 1.0f);
  Step(2, 0.4f);  // 0.8
  t->Pause();
  Step(5, 0.4f);
  EXPECT_EQ(fired, 0);
  EXPECT_NEAR(t->CurTime(), 0.8f, 1e-4);
  t->Continue();
  Step(1, 0.4f);  // 1.2 -> triggers
  EXPECT_EQ(fired, 1);
  t->Restart();
  EXPECT_EQ(t->TriggerCount(), 0);
  EXPECT_EQ(t->AllTime(), 0.0f);
  // With the 0.2 s carried over from the trigger, these two frames would reach 1.0 and fire; no
  // call shows that Restart cleared the carried time.
  Step(2, 0.4f);
  EXPECT_EQ(fired, 1);
  Step(1, 0.4f);
  EXPECT_EQ(fired, 2);
  t->Kill();
  EXPECT_FALSE(t->IsAlive());
  Step(5, 0.4f);
  EXPECT_EQ(fired, 2);
  t->Kill();  // a second kill does nothing
}

TEST_F(TimerTest, RestartOfCreatedTimerStartsIt) {
  int fired = 0;
  TimerPtr t = TimerManager::Instance().CreateTimer([&](ITimer&) { ++fired; }, 0.2f);
  Step(3, 0.1f);
  EXPECT_EQ(fired, 0);
  // Restart also starts a timer that has never run, so the next two frames of 0.1 s complete its
  // 0.2 s.
  t->Restart();
  Step(2, 0.1f);
  EXPECT_EQ(fired, 1);
}

TEST_F(TimerTest, TimersOfAnOldSceneStopAtTheSwitch) {
  int fired = 0;
  TimerPtr t = TimerManager::Instance().StartTimer([&](ITimer&) { ++fired; }, 0.1f);
  Step(1, 0.1f);
  EXPECT_EQ(fired, 1);
  // t still holds the timer, so it stops because its scene was replaced and not because the last
  // reference went.
  AttachFreshScene();
  Step(5, 0.1f);
  EXPECT_EQ(fired, 1);
}

TEST_F(TimerTest, CallbackMayKillItsOwnTimer) {
  int fired = 0;
  TimerPtr t = TimerManager::Instance().StartTimer(
      [&](ITimer& self) {
        ++fired;
        // Runs inside the timer's own trigger, so the timer must cope with dying before its
        // callback has returned.
        self.Kill();
      },
      0.1f);
  Step(5, 0.1f);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(t->IsAlive());
}

}  // namespace
