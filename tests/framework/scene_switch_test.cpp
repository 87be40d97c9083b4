/*
 * Drives scene switches through a running engine, where a loader behaviour in an engine scene
 * attaches the framework scene class of the same name. The fixture writes small scene files into a
 * temporary asset folder, adds a persistent node that updates the current scene, loads GameLoader
 * and steps one frame, so tests begin in an initialised scene. LoadScene tears the old scene down
 * immediately, but the engine changes scenes only during a later Step. The interface hooks count
 * canvas initialisations and record clears, which shows how often a scene was set up or torn down.
 */
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "framework/clown_controller.h"
#include "framework/routine_manager.h"
#include "framework/scene_controller.h"
#include "framework/uniform_scene.h"
#include "scene_driver.h"
#include "tests/support/engine_fixture.h"

namespace fwtest {

using Norvane::SceneController;

// What each engine scene's loader does for the framework: attach the scene class of the same
// name and give it a routine host.
struct Loader : engine::Behaviour {
  // Attaching comes first because the routine host is handed to whichever scene is current
  // afterwards. Unlike the driver's node, the host's node isn't marked DontDestroyOnLoad, so it
  // belongs to the engine scene being loaded.
  void Awake() override {
    SceneController& sc = SceneController::Instance();
    sc.AttachScene(engine::SceneManager::current().name());
    engine::Node* host = engine::Node::Create("SceneRoutine");
    auto* routineHost =
        dynamic_cast<Norvane::SceneRoutineHost*>(host->AddBehaviour("Norvane.SceneRoutineHost"));
    // If no scene class matched the name and none was current before, there is nothing to give the
    // host to.
    if (sc.CurScene()) sc.CurScene()->SetSceneRoutine(routineHost);
  }
};
ENGINE_REGISTER_BEHAVIOUR(Loader, "Test.FrameworkLoader");

// Counts its updates.
struct Ticker : Norvane::SceneObject {
  // Borrowed from the test, so the counter has to outlive the ticker.
  int* updates;
  explicit Ticker(int* counter) : updates(counter) {}
  void Update() override { ++*updates; }
};

// A scene class without an engine scene.
struct Orphan : Norvane::UniformScene {};

class SceneSwitch : public tessaro::test::EngineTest {
 protected:
  // Fills the scene name into the loader template for two scenes. snprintf would cut text beyond
  // the 256 bytes, which the template and these short names stay well below. Plain gets no loader
  // component, so loading it attaches no scene class.
  rt::EngineOptions MakeOptions() override {
    rt::EngineOptions o = EngineTest::MakeOptions();
    o.assetsDir = assets_.path();
    const char* withLoader = R"({"name": "%s", "roots": [
        {"name": "Loader", "components": [{"type": "Test.FrameworkLoader"}]}]})";
    for (const char* name : {"GameLoader", "GameScene"}) {
      char text[256];
      std::snprintf(text, sizeof text, withLoader, name);
      tessaro::test::WriteResource(o.assetsDir, std::string("Scenes/") + name + ".json", text);
    }
    tessaro::test::WriteResource(o.assetsDir, "Scenes/Plain.json",
                                 R"({"name": "Plain", "roots": [{"name": "Empty"}]})");
    return o;
  }
  void SetUp() override {
    EngineTest::SetUp();
    // Set before the first load, because GameLoader's initialisation already calls the canvas hook
    // and the tests count that call.
    Norvane::UniformScene::SetUIManagerHooks([this] { ++canvasInits; },
                                             [this](bool all) { clears.push_back(all); });
    AddSceneDriver();
    engine().LoadFirstScene("GameLoader");
    Step();
  }
  void TearDown() override {
    // The hooks capture this fixture, so they are removed before it goes away.
    Norvane::UniformScene::SetUIManagerHooks(nullptr, nullptr);
    Norvane::ClownController::SetInstance(nullptr);
    EngineTest::TearDown();
  }

  tessaro::test::TempDir assets_;
  int canvasInits = 0;
  std::vector<bool> clears;
};

// Has no end of its own: it counts once per frame until whoever runs it stops it. The pointer has
// to stay valid until then.
engine::Routine CountFrames(int* frames) {
  while (true) {
    ++*frames;
    co_await engine::NextFrame{};
  }
}

TEST_F(SceneSwitch, TheFirstSceneIsAttachedAndInitialised) {
  SceneController& sc = SceneController::Instance();
  ASSERT_NE(sc.CurScene(), nullptr);
  EXPECT_EQ(sc.CurScene()->SceneName(), "GameLoader");
  EXPECT_NE(sc.GetScene<Norvane::GameLoader>(), nullptr);
  EXPECT_EQ(sc.GetScene<Norvane::GameScene>(), nullptr);
  EXPECT_NE(sc.CurScene()->SceneRoutine(), nullptr);
  EXPECT_NE(Norvane::ClownController::Instance(), nullptr);
  EXPECT_EQ(canvasInits, 1);
}

TEST_F(SceneSwitch, LoadSceneSwitchesAndTheOldSceneDiesWithItsRoutines) {
  SceneController& sc = SceneController::Instance();
  Norvane::BaseScene* old = sc.CurScene();
  // Keeps the old scene alive so that its destroyed flag can be read after the switch. It also
  // keeps the address from being reused, so the later check that the new scene differs from the
  // old one means something.
  std::shared_ptr<Norvane::BaseScene> keepOld = sc.CurSceneShared();
  Norvane::ClownController* oldClowns = Norvane::ClownController::Instance();
  int updates = 0, frames = 0, delayed = 0;
  auto ticker = Norvane::SceneObject::Create<Ticker>(&updates);
  Norvane::RoutineManager::Instance().StartRoutine(CountFrames(&frames));
  Norvane::RoutineManager::Delay(0.5f, [&] { ++delayed; });
  // Three steps of 0.1 make 0.3 seconds, so the 0.5 second delay is still pending when the scene
  // is replaced.
  Step(3, 0.1f);
  EXPECT_EQ(updates, 3);
  int framesBefore = frames;
  EXPECT_GE(framesBefore, 3);

  sc.LoadScene<Norvane::GameScene>();
  sc.LoadScene<Norvane::GameScene>();  // asked twice in one frame: torn down once
  EXPECT_TRUE(old->IsDestroyed());
  EXPECT_EQ(clears, std::vector<bool>{false});
  EXPECT_EQ(Norvane::ClownController::Instance(), nullptr);
  // One more second is far beyond the delay's time, so a count of 0 afterwards means that it was
  // cancelled and isn't just late.
  Step(10, 0.1f);

  EXPECT_EQ(engine::SceneManager::current().name(), "GameScene");
  ASSERT_NE(sc.CurScene(), nullptr);
  EXPECT_NE(sc.CurScene(), old);
  EXPECT_EQ(sc.CurScene()->SceneName(), "GameScene");
  EXPECT_NE(sc.GetScene<Norvane::GameScene>(), nullptr);
  EXPECT_EQ(canvasInits, 2);
  EXPECT_NE(Norvane::ClownController::Instance(), nullptr);
  EXPECT_NE(Norvane::ClownController::Instance(), oldClowns);
  // The old scene is current until the engine switches at the end of the frame of LoadScene,
  // so it gets that one frame more, and then no update.
  EXPECT_EQ(updates, 4);
  EXPECT_EQ(frames, framesBefore);  // its routines stopped
  EXPECT_EQ(delayed, 0);            // and its delay never calls back
}

TEST_F(SceneSwitch, DelayCallsBackOnceAfterItsTime) {
  std::vector<int> got;
  Norvane::RoutineManager::Delay(
      0.5f, [&](const std::any& p) { got.push_back(std::any_cast<int>(p)); }, 7);
  // An empty callback still gets a valid handle, and its time passes during the steps below
  // without trouble.
  auto quiet = Norvane::RoutineManager::Delay(0.1f, std::function<void(const std::any&)>{});
  EXPECT_TRUE(quiet);
  // 0.4 seconds is short of 0.5, so nothing has arrived. The next ten steps go well past the time,
  // and the single 7 shows that the delay fires once and passes its parameter along.
  Step(4, 0.1f);
  EXPECT_TRUE(got.empty());
  Step(10, 0.1f);
  EXPECT_EQ(got, std::vector<int>{7});
}

TEST_F(SceneSwitch, LoadSceneAsyncIsDoneWhenTheSceneHasLoaded) {
  auto op = SceneController::Instance().LoadSceneAsync("GameScene");
  ASSERT_NE(op, nullptr);
  // The request only starts the load; the operation turns done within the next Step.
  EXPECT_FALSE(op->isDone());
  Step();
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(SceneController::Instance().CurScene()->SceneName(), "GameScene");
}

TEST_F(SceneSwitch, UnknownScenesChangeNothing) {
  SceneController& sc = SceneController::Instance();
  Norvane::BaseScene* current = sc.CurScene();
  tessaro::test::LogCapture engineLog;
  engine::Log::SetEnabled(true);

  sc.AttachScene("NoSuchScene");
  sc.LoadScene("NoSuchScene");
  // One error comes from the failed attach and one from the failed load. The count is taken before
  // the Orphan case, so errors from that case don't affect it.
  EXPECT_EQ(engineLog.Count(engine::LogLevel::Error), 2);
  EXPECT_TRUE(engineLog.Contains("附加场景失败"));

  // A scene class whose engine scene is missing: the engine refuses and the scene lives on.
  Norvane::SceneType::Register(Norvane::SceneType::Of<Orphan>());
  // Orphan is registered, so the lookup by name succeeds and the request gets as far as the
  // engine, which has no such scene file. The current scene must not be destroyed before the
  // engine has accepted the load.
  sc.LoadScene("Orphan");
  Step();
  EXPECT_EQ(sc.CurScene(), current);
  EXPECT_FALSE(current->IsDestroyed());

  // Not a scene class at all.
  sc.AttachScene(Norvane::SceneType::Of<Ticker>());
  // Ticker derives from SceneObject but not from a scene class, so attaching it leaves the current
  // scene in place.
  EXPECT_EQ(sc.CurScene(), current);
}

TEST_F(SceneSwitch, AnEngineLoadNobodyAskedForNeitherReplacesNorReinitialisesTheScene) {
  SceneController& sc = SceneController::Instance();
  Norvane::BaseScene* current = sc.CurScene();
  tessaro::test::LogCapture engineLog;
  engine::SceneManager::LoadScene("Plain");  // straight through the engine; Plain has no loader
  Step();
  EXPECT_EQ(engine::SceneManager::current().name(), "Plain");
  // Plain has no loader to attach a replacement, so the framework's scene stays current although
  // the engine has moved on.
  EXPECT_EQ(sc.CurScene(), current);
  EXPECT_FALSE(current->IsDestroyed());
  EXPECT_EQ(canvasInits, 1) << "Init ran once, at the scene's own load";
  EXPECT_EQ(engineLog.Count(engine::LogLevel::Error), 0);

  // Its own notices, sent again, change nothing either.
  sc.OnSceneUnloaded("Plain");
  sc.OnSceneLoaded("Plain");
  EXPECT_EQ(sc.CurScene(), current);
  EXPECT_EQ(canvasInits, 1);
  EXPECT_EQ(engineLog.Count(engine::LogLevel::Error), 0);
}

TEST_F(SceneSwitch, ALoadReleasesOnlyTheTemplatesNothingHolds) {
  tessaro::test::WriteResource(assets_.path(), "Held.json", R"({"name": "Held"})");
  tessaro::test::WriteResource(assets_.path(), "Loose.json", R"({"name": "Loose"})");
  engine::TemplatePtr held = engine::Resources::Load("Held");
  // Only the address is kept, so after this statement the resource cache alone owns the template.
  // The weak pointer below watches it without holding it, while held is a real reference that has
  // to survive the load.
  const engine::Template* loose = engine::Resources::Load("Loose").get();
  ASSERT_TRUE(held && loose);
  std::weak_ptr<const engine::Template> looseWatch = engine::Resources::Load("Loose");
  SceneController::Instance().LoadScene<Norvane::GameScene>();
  Step();
  EXPECT_EQ(engine::Resources::Load("Held"), held) << "still cached: someone holds it";
  EXPECT_TRUE(looseWatch.expired()) << "released: nothing held it";
}

// Another class with the scene's simple name.
namespace other {
// Shares its simple name with the framework's GameScene but is an unrelated type, so a lookup that
// compared only names would return the wrong class.
struct GameScene : Norvane::UniformScene {};
}  // namespace other

TEST_F(SceneSwitch, GetSceneOfAnotherClassWithTheSameNameIsNull) {
  SceneController& sc = SceneController::Instance();
  sc.LoadScene<Norvane::GameScene>();
  Step();
  ASSERT_NE(sc.GetScene<Norvane::GameScene>(), nullptr);
  EXPECT_EQ(sc.GetScene<other::GameScene>(), nullptr);
}

}  // namespace fwtest
