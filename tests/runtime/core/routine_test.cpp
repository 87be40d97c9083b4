/*
 * Checks how coroutine routines and delayed calls run against the frame clock. A Host behaviour
 * owns them, Step advances the frames, and a Trace or a shared counter shows how far each body got
 * and when. A routine runs at once up to its first wait and goes on in later frames, so expected
 * counts include that first run. Further tests end routines by stopping, deactivating, destroying
 * or throwing, and check that nothing runs afterwards.
 */
#include "engine/routine.h"

#include <gtest/gtest.h>

#include "engine/behaviour.h"
#include "engine/node.h"
#include "engine/time.h"
#include "tests/support/engine_fixture.h"

using engine::Node;
using engine::Ref;
using engine::Routine;

namespace {
// Adds no hooks of its own; it only gives routines and delayed calls an owner.
class Host : public engine::Behaviour {};

struct Trace {
  std::vector<std::string> events;
  // Stamps the event with the current frame, so "next" added in frame 2 is stored as "next@2".
  void Add(const std::string& e) {
    events.push_back(e + "@" + std::to_string(engine::Time::frameCount()));
  }
};

Routine Waits(std::shared_ptr<Trace> t) {
  t->Add("begin");
  co_await engine::NextFrame{};
  t->Add("next");
  co_await engine::WaitForSeconds{0.05f};
  t->Add("seconds");
  co_await engine::WaitForSecondsRealtime{0.02f};
  t->Add("realtime");
}

Routine Child(std::shared_ptr<Trace> t) {
  t->Add("child");
  co_await engine::NextFrame{};
  t->Add("child-end");
}

Routine Parent(std::shared_ptr<Trace> t) {
  t->Add("parent");
  co_await Child(t);
  t->Add("parent-end");
}

// Counts before it waits, so starting it adds one at once and each later resume adds another. It
// has no end of its own.
Routine Forever(std::shared_ptr<int> ticks) {
  for (;;) {
    ++*ticks;
    co_await engine::NextFrame{};
  }
}

class AsyncFlag : public engine::AsyncOperation {
 public:
  bool done = false;
  bool isDone() const override { return done; }
};
}  // namespace

class Routines : public tessaro::test::EngineTest {
 protected:
  Host* host = nullptr;
  void SetUp() override {
    EngineTest::SetUp();
    host = Node::Create("host")->AddBehaviour<Host>();
  }
};

TEST_F(Routines, WaitsResumeAtTheRightFrames) {
  auto t = std::make_shared<Trace>();
  Step(1, 0.01f);  // frame 1
  host->StartRoutine(Waits(t));
  EXPECT_EQ(t->events, (std::vector<std::string>{"begin@1"})) << "runs at once to the first wait";
  Step(1, 0.01f);                    // frame 2: next frame over; 0.05 s starts at t=0.02
  Step(4, 0.01f);                    // frames 3-6: t=0.06 < 0.07
  Step(1, 0.01f);                    // frame 7: t=0.07
  engine::Time::SetTimeScale(0.0f);  // realtime waits ignore the time scale
  // Two steps of 0.01 s cover the 0.02 s wait even though scaled time stands still.
  Step(2, 0.01f);                    // frames 8-9
  engine::Time::SetTimeScale(1.0f);
  EXPECT_EQ(t->events, (std::vector<std::string>{"begin@1", "next@2", "seconds@7", "realtime@9"}));
}

TEST_F(Routines, NestedRoutineRunsToItsEndInsideTheParent) {
  auto t = std::make_shared<Trace>();
  host->StartRoutine(Parent(t));
  Step(2);
  // The parent goes on in the same frame in which its child ends, so both last events carry frame
  // 1.
  EXPECT_EQ(t->events,
            (std::vector<std::string>{"parent@0", "child@0", "child-end@1", "parent-end@1"}));
}

TEST_F(Routines, WaitUntilAndOperations) {
  bool flag = false;
  auto op = std::make_shared<AsyncFlag>();
  auto t = std::make_shared<Trace>();
  // State comes in as parameters, which are copied into the coroutine frame. Captures would live
  // in the temporary lambda object, which is gone before the first resume.
  host->StartRoutine(
      [](bool* f, std::shared_ptr<AsyncFlag> o, std::shared_ptr<Trace> tr) -> Routine {
        co_await engine::WaitUntil{[f] { return *f; }};
        tr->Add("flag");
        co_await o;
        tr->Add("op");
      }(&flag, op, t));
  Step(3);
  EXPECT_TRUE(t->events.empty());
  flag = true;
  Step(1);  // frame 4
  op->done = true;
  Step(1);  // frame 5
  EXPECT_EQ(t->events, (std::vector<std::string>{"flag@4", "op@5"}));
}

TEST_F(Routines, RoutinesDieWithTheirBehaviourOrItsDeactivation) {
  auto ticks = std::make_shared<int>(0);
  host->StartRoutine(Forever(ticks));
  Step(2);
  // One tick at the start plus one for each of the two steps.
  EXPECT_EQ(*ticks, 3);
  host->node()->SetActive(false);
  Step(2);
  EXPECT_EQ(*ticks, 3) << "deactivating the node stops its routines";
  host->node()->SetActive(true);
  auto handle = host->StartRoutine(Forever(ticks));
  EXPECT_EQ(*ticks, 4);
  host->StopRoutine(handle);
  Step(1);
  // Still 4: neither the stopped routine nor the one ended by the deactivation comes back with the
  // node.
  EXPECT_EQ(*ticks, 4);
  host->StartRoutine(Forever(ticks));
  // The node lasts until the end of the next frame: the start above makes 5, that frame makes 6.
  engine::Destroy(host->node());
  Step(3);
  EXPECT_EQ(*ticks, 6) << "one more step in the frame that ends with the destroy, then none";
}

TEST_F(Routines, ARoutineMayStopItselfAndExceptionsEndOnlyThatRoutine) {
  tessaro::test::LogCapture log;
  auto ticks = std::make_shared<int>(0);
  host->StartRoutine([](Host* h, std::shared_ptr<int> n) -> Routine {
    co_await engine::NextFrame{};
    ++*n;
    h->StopAllRoutines();  // stops itself while running
    co_await engine::NextFrame{};
    ++*n;
  }(host, ticks));
  Node::Create("thrower")->AddBehaviour<Host>()->StartRoutine([]() -> Routine {
    co_await engine::NextFrame{};
    throw std::runtime_error("routine failed");
  }());
  auto other = std::make_shared<int>(0);
  Node::Create("other")->AddBehaviour<Host>()->StartRoutine(Forever(other));
  Step(4);
  EXPECT_EQ(*ticks, 1);
  // One tick at the start and four from the steps; the failure in the neighbouring routine costs
  // it no frame.
  EXPECT_EQ(*other, 5);
  EXPECT_TRUE(log.Contains("routine failed"));
}

TEST_F(Routines, DelayedCallsFireOnceRepeatAndCancel) {
  std::vector<std::string> calls;
  host->Invoke([&] { calls.push_back("once@" + std::to_string(engine::Time::frameCount())); },
               0.05f, "once");
  host->InvokeRepeating([&] { calls.push_back("tick"); }, 0.0f, 0.02f, "tick");
  EXPECT_TRUE(host->IsInvoking("once"));
  Step(6, 0.01f);  // t = 0.06
  EXPECT_FALSE(host->IsInvoking("once"));
  host->CancelInvoke("tick");
  // Steps on past the cancel, since a tick still pending would push the count beyond 4.
  Step(5, 0.01f);
  // Fires in the first pass (t 0.01), then at 0.02, 0.04 and 0.06 before the cancel.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "tick"), 4);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "once@5"), 1);
  host->Invoke([&] { calls.push_back("late"); }, 0.03f);
  // The call is due in the third step, but its owner is gone after the first.
  engine::Destroy(host->node());
  Step(6, 0.01f);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "late"), 0)
      << "delayed calls die with their owner";
}
