// The order of the phases one frame runs, recorded by a probe behaviour and a probe engine
// service, against one table.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/tween.h"
#include "runtime/core/engine.h"
#include "runtime/core/module.h"
#include "tests/support/engine_fixture.h"

using engine::Node;
using Journal = std::vector<std::string>;

namespace {

// Records the behaviour hooks and whether the frame's tap is already visible in them.
class FrameProbe : public engine::Behaviour {
 public:
  std::shared_ptr<Journal> journal;
  void Note(const std::string& what) { journal->push_back(node()->name() + " " + what); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override {
    Note(engine::Input::GetMouseButtonDown(0) ? "Update (tap seen)" : "Update");
  }
  void OnDestroy() override { Note("OnDestroy"); }
};

// Stands where physics and the other engine services run.
class ServiceProbe : public rt::Module {
 public:
  explicit ServiceProbe(std::shared_ptr<Journal> j) : journal(std::move(j)) {}
  std::shared_ptr<Journal> journal;
  const char* name() const override { return "probe"; }
  void EarlyUpdate() override {
    journal->push_back(engine::Input::GetMouseButtonDown(0) ? "input (tap seen)" : "input");
  }
  void FixedStep(float) override { journal->push_back("physics step"); }
  void LateUpdate() override { journal->push_back("LateUpdate"); }
  void AfterTweens() override { journal->push_back("AfterTweens"); }
};

engine::Routine EveryFrame(std::shared_ptr<Journal> journal) {
  for (;;) {
    co_await engine::NextFrame{};
    journal->push_back("routine");
  }
}

class FrameOrder : public tessaro::test::EngineTest {
 protected:
  rt::EngineOptions MakeOptions() override {
    auto o = EngineTest::MakeOptions();
    o.assetsDir = data_.path() + "/assets";
    tessaro::test::WriteResource(o.assetsDir, "Scenes/Here.json",
                                 R"({"name": "Here", "roots": [{"name": "Local"}]})");
    tessaro::test::WriteResource(o.assetsDir, "Scenes/There.json",
                                 R"({"name": "There", "roots": [{"name": "Arrived"}]})");
    return o;
  }
  std::shared_ptr<Journal> journal = std::make_shared<Journal>();
  ServiceProbe services{journal};  // outlives the engine, which ends in TearDown
};

TEST_F(FrameOrder, OneFrameRunsItsPhasesInOrder) {
  engine().AddModule(&services);
  engine().LoadFirstScene("Here");
  engine::SceneManager::AddUnloadedListener(
      [j = journal](const std::string& s) { j->push_back("unloaded " + s); });
  engine::SceneManager::AddLoadedListener(
      [j = journal](const std::string& s) { j->push_back("loaded " + s); });

  Node* keeper = Node::Create("Keeper");
  keeper->DontDestroyOnLoad();
  auto* probe = keeper->AddBehaviour<FrameProbe>();
  probe->journal = journal;
  probe->StartRoutine(EveryFrame(journal));
  probe->Invoke([j = journal] { j->push_back("delayed call"); }, 0.0f);
  engine::tween::Move(keeper, {1, 0, 0}, 10.0f).OnUpdate([j = journal] { j->push_back("tween"); });
  auto* doomed = Node::Create("Doomed")->AddBehaviour<FrameProbe>();
  doomed->journal = journal;
  engine::Destroy(doomed->node());
  engine::SceneManager::LoadScene("There");
  rt::InputEvent tap{rt::InputEvent::Kind::PointerDown};
  tap.position = {10, 10};
  engine().QueueInput(tap);

  journal->clear();
  // Two fixed steps' worth of time, so the fixed phase shows that it repeats. Doomed runs the
  // whole frame: its destroy waits for the end of it.
  Step(1, 2 * engine::Time::fixedDeltaTime());
  const Journal expected = {
      "input (tap seen)",
      "Keeper Start",
      "Doomed Start",
      "Keeper FixedUpdate",
      "Doomed FixedUpdate",
      "physics step",
      "Keeper FixedUpdate",
      "Doomed FixedUpdate",
      "physics step",
      "Keeper Update (tap seen)",
      "Doomed Update (tap seen)",
      "LateUpdate",
      "routine",
      "delayed call",
      "tween",
      "AfterTweens",
      "Doomed OnDestroy",
      "unloaded Here",
      "loaded There",
  };
  EXPECT_EQ(*journal, expected);
  EXPECT_NE(engine::FindNode("Arrived"), nullptr);
  EXPECT_NE(engine::FindNode("Keeper"), nullptr);
}

}  // namespace
