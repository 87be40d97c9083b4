/*
 * Follows scene objects from creation through start and updates to destruction, using probes that
 * write each hook into a shared trace. A new object waits in one container until the next scene
 * Update starts it and moves it to the container that is updated. Within one Update the start pass
 * comes first, then the update pass, then the posted events. Frame runs one such Update and
 * returns only what that Update recorded, so an expected list describes a single frame. The last
 * test prints both containers and the event handlers as a report.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/base_scene.h"
#include "tests/support/engine_fixture.h"

namespace fwtest {

using Norvane::BaseScene;
using Norvane::SceneObject;
using Trace = std::vector<std::string>;

// Records its hooks; optional actions run inside them.
struct Probe : SceneObject {
  Probe(Trace* t, std::string probeName) : trace(t), name(std::move(probeName)) {}
  // Like the other hooks, this records its line before running the optional action, so an action
  // that throws, creates or destroys something still shows up after its cause.
  void Start() override {
    trace->push_back("start " + name);
    if (onStart) onStart();
  }
  void Update() override {
    trace->push_back("update " + name);
    if (onUpdate) onUpdate();
  }
  void OnDestroy() override {
    trace->push_back("destroy " + name);
    if (onDestroy) onDestroy();
  }
  Trace* trace;
  std::string name;
  std::function<void()> onStart, onUpdate, onDestroy;
};

struct Poke : Norvane::BaseEvent {
  int n = 0;
};

class Scenes : public ::testing::Test {
 protected:
  std::shared_ptr<BaseScene> scene = std::make_shared<BaseScene>();
  Trace trace;
  std::shared_ptr<Probe> Make(const std::string& name) {
    return SceneObject::CreateIn<Probe>(*scene, &trace, name);
  }
  // Clearing first drops whatever was recorded between frames, such as the destroy line of an
  // object removed by the test itself. The result is a copy, so later hooks can't change it.
  Trace Frame() {
    trace.clear();
    scene->Update();
    return trace;
  }
};

TEST_F(Scenes, ObjectsStartOnTheNextUpdateThenUpdateEveryFrame) {
  auto a = Make("a");
  auto b = Make("b");
  EXPECT_FALSE(a->IsStarted());
  EXPECT_EQ(Frame(), (Trace{"start a", "start b", "update a", "update b"}));
  EXPECT_TRUE(a->IsStarted());
  EXPECT_EQ(Frame(), (Trace{"update a", "update b"}));
  a->Destroy();
  EXPECT_EQ(Frame(), (Trace{"update b"}));
}

TEST_F(Scenes, ObjectsMadeDuringAPassWaitForTheNextFrame) {
  auto a = Make("a");
  std::shared_ptr<Probe> fromStart, fromUpdate;
  // One object is made in the start pass and one in the update pass, and neither runs in that
  // frame. The next frame starts both in creation order, then updates them after a. The check on
  // fromUpdate keeps a from making a new object each frame.
  a->onStart = [&] { fromStart = Make("fromStart"); };
  a->onUpdate = [&] {
    if (!fromUpdate) fromUpdate = Make("fromUpdate");
  };
  EXPECT_EQ(Frame(), (Trace{"start a", "update a"}));
  EXPECT_EQ(Frame(), (Trace{"start fromStart", "start fromUpdate", "update a", "update fromStart",
                            "update fromUpdate"}));
}

TEST_F(Scenes, DestroyedObjectsAreNeverStartedOrUpdated) {
  auto early = Make("early");
  early->Destroy();
  auto self = Make("self");
  // An object that destroys itself inside Start doesn't count as started and gets no update. early
  // was destroyed before the frame, so it has no line at all.
  self->onStart = [&] { self->Destroy(); };
  auto victim = Make("victim");
  auto killer = Make("killer");
  // killer (slot after victim) removes victim during the update pass of the second frame.
  EXPECT_EQ(Frame(), (Trace{"start self", "destroy self", "start victim", "start killer",
                            "update victim", "update killer"}));
  EXPECT_FALSE(self->IsStarted());
  auto target = Make("target");
  // victim comes before killer in the update pass, so killer is removed before its turn and has a
  // destroy line but no update line. The pass carries on to target, which was started in this same
  // frame.
  victim->onUpdate = [&] { killer->Destroy(); };
  EXPECT_EQ(Frame(), (Trace{"start target", "update victim", "destroy killer", "update target"}));
}

TEST_F(Scenes, TheFirstObjectTakesSlotZeroAndLeavesItWhenDestroyed) {
  auto first = Make("first");
  Frame();
  // A fresh enumerator stands before the first element, so MoveNext has to succeed before Slot or
  // Current is read.
  auto e = scene->updateContainer().GetEnumerator();
  ASSERT_TRUE(e.MoveNext());
  EXPECT_EQ(e.Slot(), 0);
  EXPECT_EQ(e.Current().get(), first.get());
  first->Destroy();
  // The count drops as soon as the object is destroyed, without waiting for another Update.
  EXPECT_EQ(scene->updateContainer().Count(), 0);
  auto second = Make("second");
  Frame();
  EXPECT_EQ(scene->updateContainer().GetEnumerator().MoveNext(), true);
}

TEST_F(Scenes, DestroyRunsOnceAndADestroyedObjectCountsAsNull) {
  auto a = Make("a");
  auto b = Make("b");
  a->onDestroy = [&] { a->Destroy(); };  // re-entry from the hook changes nothing
  a->Destroy();
  // The static form takes a raw pointer and accepts both an already destroyed object and null. The
  // trace isn't cleared in this test, so the count of 1 covers all the attempts.
  SceneObject::Destroy(a.get());
  SceneObject::Destroy(nullptr);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "destroy a"), 1);
  EXPECT_TRUE(a->IsDestroyed());

  // A destroyed object equals null, but a live one equals neither null nor the destroyed one. The
  // loop tests each pair in both directions, so the comparison has to be symmetric.
  const struct {
    const SceneObject* x;
    const SceneObject* y;
    bool equal;
  } cases[] = {
      {a.get(), nullptr, true},  {nullptr, nullptr, true},  {b.get(), b.get(), true},
      {b.get(), nullptr, false}, {b.get(), a.get(), false},
  };
  auto c = Make("c");
  for (const auto& k : cases) {
    EXPECT_EQ(SceneObject::Equals(k.x, k.y), k.equal);
    EXPECT_EQ(SceneObject::Equals(k.y, k.x), k.equal);
  }
  EXPECT_FALSE(b->Equals(c.get()));
  EXPECT_TRUE(a->Equals(nullptr));
  EXPECT_NE(b->GetHashCode(), c->GetHashCode());
}

TEST_F(Scenes, AFailingStartLosesNoOtherObjectAndStartsNoneTwice) {
  auto a = Make("a");
  auto bad = Make("bad");
  auto c = Make("c");
  bad->onStart = [] { throw std::runtime_error("start failed"); };
  // Update is called directly because the exception would leave Frame before it could return the
  // trace. The frame stops at bad: c isn't started and a gets no update.
  EXPECT_THROW(scene->Update(), std::runtime_error);
  EXPECT_EQ(trace, (Trace{"start a", "start bad"}));
  // The next frame resumes the starts at c and repeats neither a nor bad. bad gets no updates,
  // since its Start didn't finish.
  EXPECT_EQ(Frame(), (Trace{"start c", "update a", "update c"}));
  EXPECT_EQ(Frame(), (Trace{"update a", "update c"}));
}

TEST_F(Scenes, PostedEventsAreSentAtTheEndOfTheFrame) {
  std::vector<int> got;
  struct Sink {
    std::vector<int>* got;
    Trace* trace;
    void On(Poke& p) {
      got->push_back(p.n);
      trace->push_back("event " + std::to_string(p.n));
    }
  } sink{&got, &trace};
  scene->AddEvent<Poke>(Norvane::EventHandler::Bind(&sink, &Sink::On));
  auto a = Make("a");
  // Both events are posted in the middle of the update pass, yet arrive after "update a" and in
  // posting order.
  a->onUpdate = [&] {
    for (int i = 1; i <= 2; ++i) {
      auto p = std::make_shared<Poke>();
      p->n = i;
      scene->PostEvent(p);
    }
  };
  EXPECT_EQ(Frame(), (Trace{"start a", "update a", "event 1", "event 2"}));
  Poke now;
  now.n = 9;
  // SendEvent reaches the handler before it returns, so 9 is recorded without another Update.
  scene->SendEvent(now);
  EXPECT_EQ(got, (std::vector<int>{1, 2, 9}));
}

TEST_F(Scenes, AnObjectOutlivingItsSceneCanStillBeDestroyed) {
  auto a = Make("a");
  Frame();
  // Drops the fixture's reference to the scene while a is still held. Destroying a afterwards must
  // run its hook without needing the scene.
  scene.reset();
  trace.clear();
  a->Destroy();
  EXPECT_EQ(trace, (Trace{"destroy a"}));
  EXPECT_TRUE(a->IsDestroyed());
}

TEST_F(Scenes, SceneNameIsTheSimpleClassName) {
  // A class local to a function has a long qualified name, of which SceneName keeps only the last
  // part.
  struct Arena : BaseScene {};
  EXPECT_EQ(std::make_shared<Arena>()->SceneName(), "Arena");
  EXPECT_EQ(scene->SceneName(), "BaseScene");
}

TEST_F(Scenes, RoutinesWithoutAHostAreRefusedQuietly) {
  // This scene was given no routine host, so starting yields an empty handle, and stopping has
  // nothing to act on.
  auto routine = []() -> engine::Routine { co_return; };
  EXPECT_FALSE(scene->StartRoutine(routine()));
  EXPECT_NO_THROW(scene->StopAllRoutines());
  EXPECT_NO_THROW(scene->StopRoutine(engine::RoutineHandle{42}));
}

TEST_F(Scenes, MemoryReport) {
  struct Handlers {
    void OnPoke(Poke&) {}
  } handlers;
  // The same method is bound twice on purpose: handlers aren't merged, so the report lists entries
  // 0 and 1 and a count of 2.
  scene->AddEvent<Poke>(Norvane::EventHandler::Bind(&handlers, &Handlers::OnPoke, "OnPoke"));
  scene->AddEvent<Poke>(Norvane::EventHandler::Bind(&handlers, &Handlers::OnPoke, "OnPoke"));
  auto a = Make("a");
  auto b = Make("b");
  // The frame puts a and b into update slots 0 and 1. Destroying a empties slot 0 without moving
  // b, which is therefore listed as [1]. c is made afterwards and waits in the other container at
  // [0].
  Frame();
  a->Destroy();
  auto c = Make("c");
  tessaro::test::TempDir dir;
  ASSERT_TRUE(scene->WriteMemoryReport(dir / "report.txt"));
  // Binary mode keeps the \r\n pairs as written, since the comparison is byte for byte.
  std::ifstream in(dir / "report.txt", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string stats = "\xCD\xB3\xBC\xC6\xD0\xC5\xCF\xA2\xA3\xBA";  // 统计信息： in GB2312
  // The listings show the simple class name, while the statistics and the event lines show the
  // qualified one.
  const std::string expected =
      "PreContainer:\r\n"
      "[0]:Type:Probe\r\n"
      "\r\n"
      "UpdateContainer:\r\n"
      "[1]:Type:Probe\r\n"
      "\r\n"
      "PreContainer" +
      stats +
      "\r\n"
      "Type:fwtest::Probe Count:1\r\n"
      "\r\n"
      "UpdateContainer" +
      stats +
      "\r\n"
      "Type:fwtest::Probe Count:1\r\n"
      "\r\n"
      "EventLoop\xA3\xBA\r\n"
      "EventType : fwtest::Poke\r\n"
      "[0] Type:fwtest::Scenes_MemoryReport_Test::TestBody()::Handlers Method:OnPoke\r\n"
      "[1] Type:fwtest::Scenes_MemoryReport_Test::TestBody()::Handlers Method:OnPoke\r\n"
      "\r\n"
      "EventLoop" +
      stats +
      "\r\n"
      "EventType:fwtest::Poke Count:2\r\n"
      "\r\n";
  EXPECT_EQ(bytes.str(), expected);
  // The writer doesn't create a missing folder; it returns false.
  EXPECT_FALSE(scene->WriteMemoryReport(dir / "missing-folder/report.txt"));
}

}  // namespace fwtest
