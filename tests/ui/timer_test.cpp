#include "ui/timer.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/time.h"
#include "tests/ui/scene_fixture.h"

namespace {

using Lumo::ITimer;
using Lumo::TimerManager;
using Lumo::TimerPtr;

class TimerTest : public tessaro::test::SceneTest {};

enum class Made { Create, Start, StartOnce };

struct TimerCase {
  const char* name;
  Made made;
  float duration;
  std::vector<float> frames;   // dt of each frame
  std::vector<int> triggerAt;  // 1-based frames in which the callback ran
  float allTime;               // AllTime after the last frame
  float curTime;               // CurTime after the last frame
  bool runningAfter;
  bool aliveAfter;
};

TEST_F(TimerTest, CountsTriggersAndCarriesExcessTime) {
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
    auto& tm = TimerManager::Instance();
    TimerPtr t = c.made == Made::Create  ? tm.CreateTimer(cb, c.duration)
                 : c.made == Made::Start ? tm.StartTimer(cb, c.duration)
                                         : tm.StartOnceTimer(cb, c.duration);
    for (float dt : c.frames) {
      ++frame;
      Step(1, dt);
    }
    EXPECT_EQ(fired, c.triggerAt);
    EXPECT_NEAR(t->AllTime(), c.allTime, 1e-4);
    EXPECT_NEAR(t->CurTime(), c.curTime, 1e-4);
    EXPECT_EQ(t->IsRunning(), c.runningAfter);
    EXPECT_EQ(t->IsAlive(), c.aliveAfter);
    if (!fired.empty()) {
      EXPECT_EQ(countInCallback, static_cast<int>(fired.size()));
    }
    t->Kill();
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
  t->Restart();
  Step(2, 0.1f);
  EXPECT_EQ(fired, 1);
}

TEST_F(TimerTest, UnscaledTimerIgnoresTimeScale) {
  int scaled = 0, unscaled = 0;
  TimerPtr a = TimerManager::Instance().StartTimer([&](ITimer&) { ++scaled; }, 0.5f);
  TimerPtr b = TimerManager::Instance().StartTimer([&](ITimer&) { ++unscaled; }, 0.5f);
  b->SetUnscaled(true);
  engine::Time::SetTimeScale(0);
  Step(10, 0.1f);
  engine::Time::SetTimeScale(1);
  EXPECT_EQ(scaled, 0);
  EXPECT_EQ(unscaled, 2);
}

TEST_F(TimerTest, TimersOfAnOldSceneStopAtTheSwitch) {
  int fired = 0;
  TimerPtr t = TimerManager::Instance().StartTimer([&](ITimer&) { ++fired; }, 0.1f);
  Step(1, 0.1f);
  EXPECT_EQ(fired, 1);
  AttachFreshScene();
  Step(5, 0.1f);
  EXPECT_EQ(fired, 1);
}

TEST_F(TimerTest, CallbackMayKillItsOwnTimer) {
  int fired = 0;
  TimerPtr t = TimerManager::Instance().StartTimer(
      [&](ITimer& self) {
        ++fired;
        self.Kill();
      },
      0.1f);
  Step(5, 0.1f);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(t->IsAlive());
}

}  // namespace
