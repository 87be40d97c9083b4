/*
 * Plays timed actions, alone and in sequences, on a scene stepped in quarter-second frames, and
 * checks what ran and at what clock time. The actions write their start, completion and kill into
 * a trace held by the fixture, which the tests compare with an exact list. Run hands an action to
 * the shared controller, and stepping frames moves it on. The engine, the scene driver and the
 * scene have to be up, in that order, before an action can run.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/clown_controller.h"
#include "framework/clown_sequence.h"
#include "framework/uniform_scene.h"
#include "recording_log.h"
#include "scene_driver.h"
#include "tests/support/engine_fixture.h"

namespace {

using Norvane::ClownController;
using Norvane::ClownSequence;
using Norvane::ClownSequenceBuilder;
using Norvane::SceneObject;
using Trace = std::vector<std::string>;

constexpr float kDt = 0.25f;  // exact in binary, so clocks compare exactly

std::string Num(float v) {
  std::string s = std::to_string(v);
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.') s.pop_back();
  return s;
}

// A timed action that records its start (on the clock it is given), completion and kill.
struct Act : Norvane::Clown {
  Act(Trace* t, std::string actName, float block, std::function<float()> startClock)
      : trace(t), name(std::move(actName)), clock(std::move(startClock)) {
    SetBlockTime(block);
  }
  // The start is read from the clock passed in, the completion from the action's own time, so B in
  // a sequence can start at 1.5 and be done at 2.
  void Excute() override { trace->push_back(name + " start " + Num(clock())); }
  void OnCompleted() override { trace->push_back(name + " done " + Num(time())); }
  void OnKill() override { trace->push_back(name + " killed"); }
  Trace* trace;
  std::string name;
  std::function<float()> clock;
};

class Clowns : public tessaro::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    fwtest::AddSceneDriver();
    Norvane::SceneController::Instance().AttachScene<Norvane::GameScene>();
    Norvane::SceneController::Instance().CurScene()->Init();
    ASSERT_NE(ClownController::Instance(), nullptr);
  }
  // The controller instance is static, so it is cleared before the base class takes the engine
  // down.
  void TearDown() override {
    ClownController::SetInstance(nullptr);
    EngineTest::TearDown();
  }
  // The clock holds the sequence weakly because the sequence keeps the action among its members; a
  // shared pointer would make a cycle. With no sequence, or one that is gone, the clock reads -1.
  std::shared_ptr<Act> MakeAct(const std::string& name, float block,
                               const std::shared_ptr<ClownSequence>& on) {
    std::weak_ptr<ClownSequence> weak = on;
    return SceneObject::Create<Act>(&trace, name, block, [weak] {
      auto s = weak.lock();
      return s ? s->time() : -1.0f;
    });
  }
  void Frames(int n) { Step(n, kDt); }
  Trace trace;
};

TEST_F(Clowns, ASequenceRunsItsTimeLine) {
  auto seq = SceneObject::Create<ClownSequence>();
  int completions = 0;
  seq->Append(MakeAct("A", 1, seq))
      .AppendInterval(0.5f)
      .AppendCallback([&] { trace.push_back("cb " + Num(seq->time())); })
      .Append(MakeAct("B", 2, seq))
      .OnComplete([&] {
        ++completions;
        trace.push_back("seq done " + Num(seq->time()));
      });
  // The length is 1 + 0.5 + 2, as the callback takes no time. The interval is not a member, so
  // index 2 is B, after A and the callback.
  EXPECT_EQ(seq->BlockTime(), 3.5f);
  EXPECT_EQ(seq->members()[2]->SequenceStartTime(), 1.5f);
  EXPECT_EQ(seq->members()[2]->SequenceEndTime(), 3.5f);
  seq->Run();
  Frames(40);
  // B is done at 2 on its own clock, which is 3.5 on the sequence's. The sequence reports its own
  // end one frame later, at 3.75.
  EXPECT_EQ(trace,
            (Trace{"A start 0", "A done 1", "cb 1.5", "B start 1.5", "B done 2", "seq done 3.75"}));
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(seq->IsDestroyed());
  for (const auto& m : seq->members())
    EXPECT_TRUE(std::dynamic_pointer_cast<SceneObject>(m)->IsDestroyed());
  EXPECT_TRUE(ClownController::Instance()->IsEmpty());
}

TEST_F(Clowns, InsertExtendsTheTimeLineOnlyPastItsEnd) {
  // The new end is the larger of the old 3.5 and insertAt + block: 0 + 5 gives 5, 3 + 1 gives 4,
  // and 0 + 2 leaves 3.5.
  const struct {
    float insertAt, block, end;
  } cases[] = {{0, 5, 5}, {0, 2, 3.5f}, {3, 1, 4}, {3.5f, 0, 3.5f}};
  for (const auto& c : cases) {
    auto seq = ClownSequenceBuilder().Append(MakeAct("A", 3.5f, nullptr)).Build();
    seq->Insert(c.insertAt, MakeAct("C", c.block, nullptr));
    EXPECT_EQ(seq->BlockTime(), c.end) << c.insertAt << " + " << c.block;
  }
}

TEST_F(Clowns, ACallbackBeyondTheEndNeverRuns) {
  int late = 0, early = 0;
  auto seq = ClownSequenceBuilder()
                 .Append(MakeAct("A", 3.5f, nullptr))
                 .InsertCallback(10, [&] { ++late; })
                 .InsertCallback(1, [&] { ++early; })
                 .Build();
  EXPECT_EQ(seq->BlockTime(), 3.5f);
  seq->Run();
  // Sixty frames are 15 seconds, past the callback's time of 10, so a late run would show.
  Frames(60);
  EXPECT_EQ(early, 1);
  EXPECT_EQ(late, 0);
  EXPECT_TRUE(seq->IsCompleted());
}

TEST_F(Clowns, AnEmptySequenceCompletesOnItsFirstUpdate) {
  auto seq = SceneObject::Create<ClownSequence>();
  Frames(1);  // started as a scene object
  seq->InnerRun();
  EXPECT_TRUE(seq->IsRunning());
  EXPECT_FALSE(seq->IsCompleted());
  Frames(1);
  EXPECT_TRUE(seq->IsCompleted());
}

TEST_F(Clowns, NestedSequencesStartOnTheOuterClockAndCompleteOnce) {
  auto outer = SceneObject::Create<ClownSequence>();
  auto inner = SceneObject::Create<ClownSequence>();
  int innerDone = 0, outerDone = 0;
  // X reads the outer clock, so its recorded start of 1 is the inner sequence's place in the outer
  // one.
  inner->Append(MakeAct("X", 0.5f, outer)).OnComplete([&] { ++innerDone; });
  outer->AppendInterval(1).Append(inner).AppendInterval(2).OnComplete([&] { ++outerDone; });
  EXPECT_EQ(inner->SequenceStartTime(), 1.0f);
  EXPECT_EQ(outer->BlockTime(), 3.5f);
  outer->Run();
  Frames(40);
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.front(), "X start 1");
  // The inner sequence completed long before the outer one and said so once.
  EXPECT_EQ(innerDone, 1);
  EXPECT_EQ(outerDone, 1);
  EXPECT_TRUE(inner->IsDestroyed());
}

TEST_F(Clowns, KillStopsRunningMembersAndCallsNoCallback) {
  auto seq = SceneObject::Create<ClownSequence>();
  int done = 0;
  auto a = MakeAct("A", 1, seq);
  seq->Append(a).Append(MakeAct("B", 1, seq)).OnComplete([&] { ++done; });
  seq->Run();
  Frames(3);
  seq->Kill();
  Frames(20);
  // Three frames leave A short of its one second. B had not started, so it gets no kill record.
  EXPECT_EQ(trace, (Trace{"A start 0", "A killed"}));
  EXPECT_EQ(done, 0);
  // A killed action counts as completed although its completion hook did not run.
  EXPECT_TRUE(a->IsCompleted());
  EXPECT_FALSE(seq->members()[1]->IsRunning());
  EXPECT_TRUE(seq->IsDestroyed());
}

TEST_F(Clowns, TheControllerRunsClownsOneUpdateAfterRun) {
  int instantCb = 0, timedCb = 0;
  auto instant = MakeAct("instant", 0, nullptr);
  auto timed = MakeAct("timed", 0.5f, nullptr);
  instant->OnComplete([&] { ++instantCb; });
  timed->OnComplete([&] { ++timedCb; });
  instant->Run();
  timed->Run();
  EXPECT_FALSE(ClownController::Instance()->IsEmpty());
  EXPECT_FALSE(instant->IsRunning());
  Frames(1);
  // Started, completed, removed and destroyed within one controller update.
  EXPECT_TRUE(instant->IsDestroyed());
  // The zero-length clown runs its OnCompleted hook but not the OnComplete callback; the timed one
  // gets both.
  EXPECT_EQ(instantCb, 0);
  EXPECT_TRUE(timed->IsRunning());
  Frames(10);
  EXPECT_EQ(timedCb, 1);
  EXPECT_TRUE(timed->IsDestroyed());
  EXPECT_TRUE(ClownController::Instance()->IsEmpty());
  EXPECT_EQ(trace,
            (Trace{"instant start -1", "instant done 0", "timed start -1", "timed done 0.5"}));
}

TEST_F(Clowns, WithoutAControllerRunAndDestroyOnlyLog) {
  fwtest::LogScope log;
  auto act = MakeAct("A", 0, nullptr);
  ClownController::SetInstance(nullptr);
  act->Run();
  act->Destroy();
  Frames(2);
  EXPECT_FALSE(act->IsRunning());
  EXPECT_FALSE(act->IsDestroyed());
  EXPECT_EQ(log->Count("Clown Run: no ClownController in this scene"), 1);
  EXPECT_EQ(log->Count("Clown Destroy: no ClownController in this scene"), 1);
}

}  // namespace
