/*
 * Checks an event loop that finds handlers by the class of the event and calls them in the order
 * they were registered. SendEvent calls them at once, while PostEvent queues an event until
 * GetEvent takes it or Drain sends it on. Handlers are values compared by target and function or
 * key, which is how a registration is found again for removal. The listeners write into a trace or
 * counter owned by the test, so order and count can be checked after the send.
 */
#include "framework/event_loop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/behaviour.h"
#include "engine/node.h"
#include "framework/exception.h"
#include "recording_log.h"
#include "tests/support/engine_fixture.h"

namespace {

using Norvane::BaseEvent;
using Norvane::EventHandler;
using Norvane::EventLoop;
using Norvane::NorvaneFrameworkException;

struct Ping : BaseEvent {
  int n = 0;
  explicit Ping(int count = 0) : n(count) {}
};
// Adds nothing to Ping; it shows that a handler registered for a base class does not hear a
// derived event.
struct LoudPing : Ping {};

// Records which handler saw which event, in order.
struct Listener {
  std::vector<std::string>* trace;
  std::string name;
  void OnPing(Ping& p) { trace->push_back(name + ":" + std::to_string(p.n)); }
  void OnAny(BaseEvent&) { trace->push_back(name + ":any"); }
  // Makes a new handler on each call. Removing with a second one works because two handlers of the
  // same target and function compare equal.
  EventHandler Handler() { return EventHandler::Bind(this, &Listener::OnPing, "OnPing"); }
};

TEST(EventLoop, RoutesByExactClass) {
  std::vector<std::string> trace;
  Listener ping{&trace, "ping"}, base{&trace, "base"}, loud{&trace, "loud"};
  EventLoop loop;
  loop.AddEvent<Ping>(ping.Handler());
  loop.AddEvent<BaseEvent>(EventHandler::Bind(&base, &Listener::OnAny));
  loop.AddEvent<LoudPing>(EventHandler::Bind(&loud, &Listener::OnAny));
  loop.SendEvent(Ping(1));
  loop.SendEvent(LoudPing());
  struct Unheard : BaseEvent {};
  loop.SendEvent(Unheard());  // no handlers: nothing happens
  EXPECT_EQ(trace, (std::vector<std::string>{"ping:1", "loud:any"}));
}

TEST(EventLoop, RegistrationsCountAndRemovalTakesOneAtATime) {
  std::vector<std::string> trace;
  Listener a{&trace, "a"}, b{&trace, "b"};
  EventLoop loop;
  loop.AddEvent<Ping>(a.Handler());
  loop.AddEvent<Ping>(b.Handler());
  loop.AddEvent<Ping>(a.Handler());
  loop.SendEvent(Ping(1));
  EXPECT_EQ(trace, (std::vector<std::string>{"a:1", "b:1", "a:1"}));

  // The last registration of a goes: b stays ahead of it.
  trace.clear();
  loop.RemoveEvent<Ping>(a.Handler());
  loop.SendEvent(Ping(2));
  EXPECT_EQ(trace, (std::vector<std::string>{"a:2", "b:2"}));

  // Never registered: nothing changes.
  Listener stranger{&trace, "stranger"};
  loop.RemoveEvent<Ping>(stranger.Handler());
  loop.RemoveEvent<LoudPing>(a.Handler());
  EXPECT_EQ(loop.Handlers(typeid(Ping)).size(), 2u);

  loop.RemoveEvent<Ping>(a.Handler());
  loop.RemoveEvent<Ping>(b.Handler());
  // The entry for the class goes with its last handler.
  EXPECT_TRUE(loop.EventTypes().empty());
  trace.clear();
  loop.SendEvent(Ping(3));
  EXPECT_TRUE(trace.empty());
}

TEST(EventLoop, HandlersOfTheSameFunctionOnOtherTargetsAreDistinct) {
  std::vector<std::string> trace;
  Listener a{&trace, "a"}, b{&trace, "b"};
  EXPECT_EQ(a.Handler(), a.Handler());
  EXPECT_FALSE(a.Handler() == b.Handler());
  EXPECT_FALSE(a.Handler() == EventHandler::Bind(&a, &Listener::OnAny));
  auto lambda = [&trace](BaseEvent&) { trace.push_back("lambda"); };
  // A lambda cannot be compared, so the key given to Make stands for it: the same target and key
  // are equal, while another key with the same lambda is not.
  EXPECT_EQ(EventHandler::Make(&a, "key", lambda), EventHandler::Make(&a, "key", lambda));
  EXPECT_FALSE(EventHandler::Make(&a, "key", lambda) == EventHandler::Make(&a, "other", lambda));
}

TEST(EventLoop, TheNameOfAHandlerIsNotPartOfItsIdentity) {
  std::vector<std::string> trace;
  Listener a{&trace, "a"};
  EXPECT_EQ(EventHandler::Bind(&a, &Listener::OnPing, "OnPing"),
            EventHandler::Bind(&a, &Listener::OnPing, "shown otherwise"));
  EXPECT_EQ(EventHandler::Bind(&a, &Listener::OnPing, "OnPing"),
            EventHandler::Bind(&a, &Listener::OnPing));
  EventLoop loop;
  loop.AddEvent<Ping>(EventHandler::Bind(&a, &Listener::OnPing, "OnPing"));
  loop.RemoveEvent<Ping>(EventHandler::Bind(&a, &Listener::OnPing));
  loop.SendEvent(Ping(1));
  EXPECT_TRUE(trace.empty());
  EXPECT_TRUE(loop.EventTypes().empty());
}

class EventLoopOwners : public tessaro::test::EngineTest {};

TEST_F(EventLoopOwners, AHandlerOfADestroyedBehaviourIsNeverCalled) {
  struct Owner : engine::Behaviour {
    // Points to a counter in the test, which can be read after the owner is gone.
    int* heard;
    void OnPing(Ping&) { ++*heard; }
    void OnAny(BaseEvent&) { ++*heard; }
  };
  int heard = 0;
  engine::Node* n = engine::Node::Create("owner");
  Owner* o = n->AddBehaviour<Owner>();
  o->heard = &heard;
  EventLoop loop;
  loop.AddEvent<Ping>(EventHandler::Bind(o, &Owner::OnPing));
  // The lambda holds a bare pointer to the owner, so a call after the destruction would reach a
  // dead object. The loop has to skip it by the target given to Make.
  loop.AddEvent<Ping>(EventHandler::Make(o, "any", [o](BaseEvent& e) { o->OnAny(e); }));
  loop.SendEvent(Ping(1));
  EXPECT_EQ(heard, 2);
  engine::Destroy(n);  // gone with its handlers still registered
  Step();
  loop.SendEvent(Ping(2));
  EXPECT_EQ(heard, 2);
}

TEST(EventLoop, ChangesDuringASendApplyFromTheNextSend) {
  std::vector<std::string> trace;
  Listener late{&trace, "late"}, second{&trace, "second"};
  EventLoop loop;
  Listener* lateP = &late;
  Listener* secondP = &second;
  struct Changer {
    EventLoop* loop;
    Listener* late;
    Listener* second;
    std::vector<std::string>* trace;
    int sends = 0;
    void OnPing(Ping&) {
      trace->push_back("changer");
      // Changes the list on the first send alone; otherwise the second send would register late
      // again.
      if (sends++ == 0) {
        loop->AddEvent<Ping>(late->Handler());
        loop->RemoveEvent<Ping>(second->Handler());
      }
    }
  } changer{&loop, lateP, secondP, &trace};
  loop.AddEvent<Ping>(EventHandler::Bind(&changer, &Changer::OnPing));
  loop.AddEvent<Ping>(second.Handler());
  loop.SendEvent(Ping(1));
  // second still hears this send though it was removed before its turn, and late, added during it,
  // has to wait for the next.
  EXPECT_EQ(trace, (std::vector<std::string>{"changer", "second:1"}));
  trace.clear();
  loop.SendEvent(Ping(2));
  EXPECT_EQ(trace, (std::vector<std::string>{"changer", "late:2"}));
}

TEST(EventLoop, HandlerErrorsStopTheSend) {
  std::vector<std::string> trace;
  Listener after{&trace, "after"};
  // Throws a plain error or the framework's own. The loop wraps the first in a "SendEvent
  // Exception" that carries the original as inner, and lets the second through unchanged.
  struct Thrower {
    bool framework = false;
    void OnPing(Ping&) {
      if (framework) throw NorvaneFrameworkException("own error");
      throw std::runtime_error("plain error");
    }
  } thrower;
  EventLoop loop;
  loop.AddEvent<Ping>(EventHandler::Bind(&thrower, &Thrower::OnPing));
  loop.AddEvent<Ping>(after.Handler());

  try {
    loop.SendEvent(Ping());
    FAIL() << "nothing raised";
  } catch (const NorvaneFrameworkException& e) {
    EXPECT_STREQ(e.what(), "SendEvent Exception");
    // Fatal when there is no inner error, since rethrowing a null exception_ptr is undefined.
    ASSERT_TRUE(e.inner());
    try {
      std::rethrow_exception(e.inner());
    } catch (const std::runtime_error& inner) {
      EXPECT_STREQ(inner.what(), "plain error");
    }
  }
  thrower.framework = true;
  try {
    loop.SendEvent(Ping());
    FAIL() << "nothing raised";
  } catch (const NorvaneFrameworkException& e) {
    EXPECT_STREQ(e.what(), "own error");
    EXPECT_FALSE(e.inner());
  }
  EXPECT_TRUE(trace.empty());
}

TEST(EventLoop, RefusesAHandlerForAnotherEventClass) {
  std::vector<std::string> trace;
  Listener a{&trace, "a"};
  EventLoop loop;
  // A handler for Ping is refused for the derived LoudPing at registration, not at the first send;
  // one that takes BaseEvent is accepted.
  EXPECT_THROW(loop.AddEvent<LoudPing>(a.Handler()), NorvaneFrameworkException);
  EXPECT_NO_THROW(loop.AddEvent<LoudPing>(EventHandler::Bind(&a, &Listener::OnAny)));
}

TEST(EventLoop, PostedEventsDrainInOrderWithWarningsPastAHundred) {
  fwtest::LogScope log;
  std::vector<int> seen;
  struct Collector {
    std::vector<int>* seen;
    EventLoop* loop;
    void OnPing(Ping& p) {
      seen->push_back(p.n);
      if (p.n == 119) loop->PostEvent(std::make_shared<Ping>(1000));  // same drain
    }
  } collector{&seen, nullptr};
  EventLoop loop;
  collector.loop = &loop;
  // An empty queue gives null at once rather than waiting.
  EXPECT_EQ(loop.GetEvent(), nullptr);
  loop.AddEvent<Ping>(EventHandler::Bind(&collector, &Collector::OnPing));
  for (int i = 0; i < 120; ++i) loop.PostEvent(std::make_shared<Ping>(i));
  // The first 99 posts are silent and the 100th to the 120th each warn, which makes 21. A warned
  // event is still queued, as the drain shows.
  EXPECT_EQ(log->Count("EventQue is Full"), 21);
  EXPECT_TRUE(seen.empty());
  loop.Drain();
  // Event 119 posts one more from inside its handler and the running drain takes that too: 120 +
  // 1. The check is fatal because the loop below indexes up to 119.
  ASSERT_EQ(seen.size(), 121u);
  for (int i = 0; i < 120; ++i) EXPECT_EQ(seen[i], i);
  EXPECT_EQ(seen.back(), 1000);
  EXPECT_EQ(loop.GetEvent(), nullptr);
}

TEST(EventLoop, AFailedDrainLeavesTheRestQueued) {
  std::vector<int> seen;
  struct Picky {
    std::vector<int>* seen;
    void OnPing(Ping& p) {
      if (p.n == 2) throw std::runtime_error("bad event");
      seen->push_back(p.n);
    }
  } picky{&seen};
  EventLoop loop;
  loop.AddEvent<Ping>(EventHandler::Bind(&picky, &Picky::OnPing));
  for (int i = 1; i <= 4; ++i) loop.PostEvent(std::make_shared<Ping>(i));
  EXPECT_THROW(loop.Drain(), NorvaneFrameworkException);
  EXPECT_EQ(seen, (std::vector<int>{1}));
  // Event 2 had left the queue before its handler threw, so it is not tried again and this drain
  // goes on with 3 and 4.
  loop.Drain();
  EXPECT_EQ(seen, (std::vector<int>{1, 3, 4}));
}

TEST(EventLoop, PostingFromOtherThreadsLosesNothing) {
  Norvane::NorvaneFrameworkLog::SetLogHelper(nullptr);  // the warnings come from every thread
  EventLoop loop;
  std::vector<std::thread> producers;
  for (int t = 0; t < 4; ++t)
    producers.emplace_back([&loop, t] {
      // The number carries the producer and the position, which take splits again: 3042 is event
      // 42 of producer 3.
      for (int i = 0; i < 500; ++i) loop.PostEvent(std::make_shared<Ping>(t * 1000 + i));
    });
  int taken = 0;
  // Starts at -1 so that position 0 passes the strict comparison, which a repeated event would
  // fail.
  std::vector<int> lastOf(4, -1);
  bool inOrder = true;
  auto take = [&] {
    while (Norvane::EventPtr ev = loop.GetEvent()) {
      int n = static_cast<Ping&>(*ev).n;
      inOrder = inOrder && n % 1000 > lastOf[n / 1000];
      lastOf[n / 1000] = n % 1000;
      ++taken;
    }
  };
  // The deadline keeps a lost event from hanging the test; the count below fails instead.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (taken < 2000 && std::chrono::steady_clock::now() < deadline) {
    take();
    std::this_thread::yield();
  }
  for (auto& p : producers) p.join();
  // Takes whatever was posted after the loop above ended, now that the producers have finished.
  take();
  EXPECT_EQ(taken, 2000);
  EXPECT_TRUE(inOrder);  // each producer's events come out in its posting order
}

}  // namespace
