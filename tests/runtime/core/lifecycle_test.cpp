#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/time.h"
#include "tests/runtime/core/recorder.h"
#include "tests/support/engine_fixture.h"

using engine::Node;
using engine::Ref;
using tessaro::test::Journal;
using tessaro::test::Recorder;

class Lifecycle : public tessaro::test::EngineTest {
 protected:
  std::shared_ptr<Journal> journal = std::make_shared<Journal>();
  Journal Take() {
    Journal j = *journal;
    journal->clear();
    return j;
  }
};

// One table: each row is an action and the hooks it must produce, in order.
TEST_F(Lifecycle, HookOrderThroughALife) {
  Node* n = Node::Create("n");
  Recorder* r = n->AddBehaviour<Recorder>(journal, "r");
  struct Row {
    const char* action;
    std::function<void()> run;
    Journal expected;
  };
  std::vector<Row> rows = {
      {"created", [] {}, {"r.Awake", "r.OnEnable"}},
      // 0.02 s: one fixed step, Start comes before it.
      {"first frame", [&] { Step(1, 0.02f); }, {"r.Start", "r.FixedUpdate", "r.Update"}},
      {"frame without fixed step", [&] { Step(1, 0.005f); }, {"r.Update"}},
      {"disable behaviour", [&] { r->SetEnabled(false); }, {"r.OnDisable"}},
      {"no frames while disabled", [&] { Step(2, 0.02f); }, {}},
      {"enable behaviour", [&] { r->SetEnabled(true); }, {"r.OnEnable"}},
      {"deactivate node", [&] { n->SetActive(false); }, {"r.OnDisable"}},
      {"reactivate node", [&] { n->SetActive(true); }, {"r.OnEnable"}},
      {"pause and resume",
       [&] {
         engine().SetPaused(true);
         engine().SetPaused(false);
       },
       {"r.Pause", "r.Resume"}},
      {"destroy is deferred", [&] { engine::Destroy(n); }, {}},
      {"end of frame destroys",
       [&] { Step(1, 0.005f); },
       {"r.Update", "r.OnDisable", "r.OnDestroy"}},
  };
  for (auto& row : rows) {
    row.run();
    EXPECT_EQ(Take(), row.expected) << row.action;
  }
}

TEST_F(Lifecycle, InactiveNodeIsNotAwokenUntilActivated) {
  Node* parent = Node::Create("parent");
  parent->SetActive(false);
  Node* child = Node::Create("child", parent);
  child->AddBehaviour<Recorder>(journal, "c");
  Step(2);
  EXPECT_TRUE(Take().empty());
  EXPECT_FALSE(child->activeInHierarchy());
  parent->SetActive(true);
  EXPECT_EQ(Take(), (Journal{"c.Awake", "c.OnEnable"}));
  Step(1, 0.005f);
  EXPECT_EQ(Take(), (Journal{"c.Start", "c.Update"}));
}

TEST_F(Lifecycle, DestroyIsDeferredAndRefsGoFalse) {
  Node* parent = Node::Create("parent");
  Node* child = Node::Create("child", parent);
  auto* r = child->AddBehaviour<Recorder>(journal, "c");
  Ref<Node> parentRef(parent), childRef(child);
  Ref<Recorder> recRef(r);
  engine::Destroy(parent);
  EXPECT_TRUE(parentRef && childRef && recRef) << "alive until the end of the frame";
  EXPECT_TRUE(parent->IsDestroying());
  Step();
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(recRef);
  EXPECT_EQ(recRef.get(), nullptr);
  EXPECT_THROW((void)recRef->tag, engine::DeadRefError);
  // A new object reusing the slot does not revive old handles.
  Node* again = Node::Create("again");
  EXPECT_FALSE(childRef);
  EXPECT_TRUE(Ref<Node>(again));
}

// A dead handle's error says which handle it was and what to do about it.
TEST_F(Lifecycle, DeadRefErrorNamesTheHandleAndTheFix) {
  Node* n = Node::Create("n");
  Ref<Recorder> destroyed(n->AddBehaviour<Recorder>(journal, "r"));
  Ref<Node> null;
  engine::Destroy(n);
  Step();
  struct Row {
    std::function<void()> use;
    std::vector<std::string> fragments;
  };
  Row rows[] = {
      {[&] { (void)destroyed->tag; },
       {"Ref<tessaro::test::Recorder>", "destroyed", "test it first"}},
      {[&] { (void)null->name(); }, {"Ref<engine::Node>", "is null", "set it before use"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fragments.front());
    try {
      row.use();
      ADD_FAILURE() << "no DeadRefError";
    } catch (const engine::DeadRefError& e) {
      for (const auto& f : row.fragments)
        EXPECT_NE(std::string(e.what()).find(f), std::string::npos) << e.what();
    }
  }
}

TEST_F(Lifecycle, DestroyWithDelayWaitsForScaledTime) {
  Node* n = Node::Create("n");
  Ref<Node> ref(n);
  engine::Destroy(n, 0.1f);
  Step(5, 0.01f);
  EXPECT_TRUE(ref);
  Step(6, 0.01f);
  EXPECT_FALSE(ref);
}

namespace {
class Throwing : public engine::Behaviour {
 public:
  int updates = 0;
  void Update() override {
    ++updates;
    throw std::runtime_error("boom");
  }
};
}  // namespace

TEST_F(Lifecycle, ExceptionInAHookIsLoggedAndTheFrameGoesOn) {
  tessaro::test::LogCapture log;
  Node* a = Node::Create("a");
  auto* t = a->AddBehaviour<Throwing>();
  Node* b = Node::Create("b");
  b->AddBehaviour<Recorder>(journal, "b");
  Take();
  Step(3, 0.005f);
  EXPECT_EQ(t->updates, 3);
  EXPECT_EQ(std::count(journal->begin(), journal->end(), "b.Update"), 3);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 3);
  EXPECT_TRUE(log.Contains("Throwing.Update: boom"));
}

namespace {
// Adds a sibling and destroys another behaviour's node from inside Update.
class Meddler : public engine::Behaviour {
 public:
  std::shared_ptr<Journal> journal;
  Ref<Node> victim;
  bool done = false;
  void Update() override {
    if (done) return;
    done = true;
    Node* fresh = Node::Create("fresh");
    fresh->AddBehaviour<Recorder>(journal, "fresh");
    engine::Destroy(victim.get());
    victim->SetActive(false);  // takes effect at once: no Update for it this frame
  }
};
}  // namespace

TEST_F(Lifecycle, ChangesDuringUpdateAreSafe) {
  Node* m = Node::Create("m");
  auto* meddler = m->AddBehaviour<Meddler>();
  Node* v = Node::Create("v");
  v->AddBehaviour<Recorder>(journal, "v");
  meddler->journal = journal;
  meddler->victim = v;
  Take();
  Step(1, 0.005f);
  // The new behaviour is awoken at once but first updated (after Start) next frame.
  EXPECT_EQ(Take(),
            (Journal{"v.Start", "fresh.Awake", "fresh.OnEnable", "v.OnDisable", "v.OnDestroy"}));
  Step(1, 0.005f);
  EXPECT_EQ(Take(), (Journal{"fresh.Start", "fresh.Update"}));
}

TEST_F(Lifecycle, FixedStepsFollowScaledTimeAndCapAtFive) {
  Node* n = Node::Create("n");
  auto* r = n->AddBehaviour<Recorder>(journal, "r");
  r->recordFrames = true;
  Step(1, 0.0f);
  Take();
  auto fixedSteps = [&] {
    Journal j = Take();
    return std::count(j.begin(), j.end(), "r.FixedUpdate");
  };
  Step(1, 0.05f);
  EXPECT_EQ(fixedSteps(), 2);  // 0.05 s: two steps, 0.01 s carried
  Step(1, 0.01f);
  EXPECT_EQ(fixedSteps(), 1);  // carried 0.01 + 0.01
  Step(1, 1.0f);
  EXPECT_EQ(fixedSteps(), 5);  // a long frame is capped
  Step(1, 0.0f);
  EXPECT_EQ(fixedSteps(), 0);  // and not made up later
  engine::Time::SetTimeScale(0.0f);
  Step(1, 0.1f);
  EXPECT_EQ(fixedSteps(), 0);
  engine::Time::SetTimeScale(1.0f);
}

TEST_F(Lifecycle, ReparentingKeepsWorldTransform) {
  Node* a = Node::Create("a");
  a->SetLocalPosition({1, 2, 3});
  a->SetLocalScale({2, 2, 2});
  a->SetLocalRotation(engine::Quat::Euler(0, 90, 0));
  Node* b = Node::Create("b");
  b->SetPosition({5, 0, 0});
  b->SetParent(a, true);
  EXPECT_NEAR(b->position().x, 5, 1e-4);
  EXPECT_NEAR(b->position().y, 0, 1e-4);
  EXPECT_NEAR(b->position().z, 0, 1e-4);
  EXPECT_NEAR(b->lossyScale().x, 1, 1e-4);
  b->SetParent(nullptr, false);
  EXPECT_EQ(b->parent(), nullptr);
  EXPECT_EQ(a->Find("b"), nullptr);
  a->SetParent(a->Find("missing"));  // null: becomes root again, no change
  Node* c = Node::Create("c", a);
  a->SetParent(c);  // a cycle is refused
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(a->Find("c"), c);
}

namespace {
// Each counts the per-frame hooks it overrides; the others stay the engine's own.
struct UpdatesOnly : engine::Behaviour {
  int updates = 0;
  void Update() override { ++updates; }
};
struct FixedOnly : engine::Behaviour {
  int fixedSteps = 0;
  void FixedUpdate() override { ++fixedSteps; }
};
// Inherits its Update from the class above and adds a fixed step.
struct Both : UpdatesOnly {
  int fixedSteps = 0;
  void FixedUpdate() override { ++fixedSteps; }
};
}  // namespace

// The frame loop leaves out a hook a behaviour does not override; every override still runs each
// frame, also one inherited from a base class and also after the behaviour was off for a while.
TEST_F(Lifecycle, PerFrameHooksRunForWhatEachBehaviourOverrides) {
  Node* n = Node::Create("n");
  auto* updates = n->AddBehaviour<UpdatesOnly>();
  auto* fixed = n->AddBehaviour<FixedOnly>();
  auto* both = n->AddBehaviour<Both>();
  Step(3, 0.02f);  // three frames, one fixed step each
  EXPECT_EQ(updates->updates, 3);
  EXPECT_EQ(fixed->fixedSteps, 3);
  EXPECT_EQ(both->updates, 3);
  EXPECT_EQ(both->fixedSteps, 3);
  for (engine::Behaviour* b :
       {static_cast<engine::Behaviour*>(updates), static_cast<engine::Behaviour*>(fixed),
        static_cast<engine::Behaviour*>(both)})
    b->SetEnabled(false);
  Step(2, 0.02f);
  for (engine::Behaviour* b :
       {static_cast<engine::Behaviour*>(updates), static_cast<engine::Behaviour*>(fixed),
        static_cast<engine::Behaviour*>(both)})
    b->SetEnabled(true);
  Step(2, 0.02f);
  EXPECT_EQ(updates->updates, 5);
  EXPECT_EQ(fixed->fixedSteps, 5);
  EXPECT_EQ(both->updates, 5);
  EXPECT_EQ(both->fixedSteps, 5);
}
