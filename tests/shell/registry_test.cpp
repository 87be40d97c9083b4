/*
 * Checks the callback registries of MainManager and the delayed calls of MainHost. Listener
 * structs append to one log, so a test can compare the exact order of calls. MainManager is a
 * single shared instance that holds pointers to its receivers, and Init empties it; each registry
 * test therefore calls Init before relying on its registrations and again at the end, before its
 * local receivers go out of scope.
 */
#include <gtest/gtest.h>

#include "engine/node.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "shell/main_host.h"
#include "shell/main_manager.h"
#include "tests/shell/shell_fixture.h"

namespace {
struct Listener {
  std::vector<std::string>* log;
  std::string name;
  void A() { log->push_back(name + ".A"); }
  void B() { log->push_back(name + ".B"); }
  void Flag(bool b) { log->push_back(name + (b ? ".on" : ".off")); }
};
}  // namespace

TEST(MainManagerRegistry, KeysDuplicatesAndChangesWhileFiring) {
  MainManager& m = MainManager::Instance();
  std::vector<std::string> log;
  Listener x{&log, "x"}, y{&log, "y"};

  m.RegisterUpdate(Callback<>(&x, &Listener::A));  // before Init: ignored
  m.Init();
  m.InvokeUpdate();
  EXPECT_TRUE(log.empty());

  m.RegisterUpdate(Callback<>(&x, &Listener::A));
  m.RegisterUpdate(Callback<>(&x, &Listener::A));  // the same receiver and method: one key
  m.RegisterUpdate(Callback<>(&x, &Listener::B));
  m.RegisterUpdate(Callback<>(&y, &Listener::A));
  m.UnregisterUpdate(Callback<>(&y, &Listener::B));  // never registered: nothing happens
  m.InvokeUpdate();
  EXPECT_EQ(log, (std::vector<std::string>{"x.A", "x.B", "y.A"}));

  // One callback adds another and removes a later one while firing.
  log.clear();
  struct Meddler {
    MainManager* m;
    Listener* x;
    Listener* y;
    std::vector<std::string>* log;
    void Run() {
      log->push_back("meddle");
      m->RegisterUpdate(Callback<>(y, &Listener::B));
      m->UnregisterUpdate(Callback<>(y, &Listener::A));
    }
  } meddler{&m, &x, &y, &log};
  // Drops the entries of x and y made above, so only the two registered next take part.
  m.Init();
  m.RegisterUpdate(Callback<>(&meddler, &Meddler::Run));
  m.RegisterUpdate(Callback<>(&y, &Listener::A));
  m.InvokeUpdate();
  // The pass works as if on a copy of the list taken at its start. A plain receiver must therefore
  // stay alive until the pass that unregisters it has ended.
  EXPECT_EQ(log, (std::vector<std::string>{"meddle", "y.A"}))
      << "removed during the call still runs";
  log.clear();
  m.UnregisterUpdate(Callback<>(&meddler, &Meddler::Run));
  m.InvokeUpdate();
  EXPECT_EQ(log, (std::vector<std::string>{"y.B"})) << "added during the call runs next time";

  m.RegisterEFSwitch(Callback<bool>(&x, &Listener::Flag));
  m.InvokeEFSwitch(true);
  m.Init();  // a new game scene forgets the old registrations
  m.InvokeEFSwitch(false);
  m.InvokeUpdate();
  // The log was not cleared, so y.B is left from the earlier pass; nothing after Init adds to it.
  EXPECT_EQ(log, (std::vector<std::string>{"y.B", "x.on"}));
}

class Registry : public tessaro::test::ShellTest {};

TEST_F(Registry, ACallbackOfADestroyedBehaviourIsNeverCalled) {
  // An engine behaviour, unlike Listener, so its destruction can be noticed and its callback
  // skipped.
  struct Ticking : engine::Behaviour {
    int* calls;
    void Tick() { ++*calls; }
  };
  MainManager& m = MainManager::Instance();
  m.Init();
  int calls = 0;
  engine::Node* n = engine::Node::Create("ticking");
  Ticking* t = n->AddBehaviour<Ticking>();
  t->calls = &calls;
  m.RegisterUpdate(Callback<>(t, &Ticking::Tick));
  m.InvokeUpdate();
  engine::Destroy(n);  // gone without unregistering
  Step();
  m.InvokeUpdate();
  EXPECT_EQ(calls, 1);
  m.Init();
}

class DelayOperation : public tessaro::test::ShellTest {};

TEST_F(DelayOperation, ZeroCallsAtOncePositiveWaitsUnscaledTime) {
  engine().LoadFirstScene("GameScene");
  Step();
  MainHost* host = engine::FindNode("Main")->GetBehaviour<MainHost>();
  ASSERT_NE(host, nullptr);
  int now = 0, later = 0;
  host->DelayOperation(0, [&] { ++now; });
  EXPECT_EQ(now, 1) << "called inside the call";
  host->DelayOperation(-1, [&] { ++now; });
  EXPECT_EQ(now, 2);
  engine::Time::SetTimeScale(0);  // unscaled time still runs
  host->DelayOperation(0.1f, [&] { ++later; });
  // Nine frames make 0.09 s, short of 0.1 s; two more make 0.11 s, which leaves room for float
  // rounding. The twenty after that show that the call does not repeat.
  Step(9, 0.01f);
  EXPECT_EQ(later, 0);
  Step(2, 0.01f);
  EXPECT_EQ(later, 1);
  Step(20, 0.01f);
  EXPECT_EQ(later, 1);
  engine::Time::SetTimeScale(1);
}
