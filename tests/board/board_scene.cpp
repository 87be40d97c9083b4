/*
 * Runs a real board scene for tests and plays it as a user would. SetUp writes the assets and
 * routes the board's hooks into counters; StartAtLevel then saves a level and loads the scene,
 * after which ctrl() and the tap helpers may be used. Taps go through the main camera and the
 * input queue, so covered objects and locked touch behave as in play.
 */
#include "tests/board/board_scene.h"

#include <functional>

#include "board/board_hooks.h"
#include "board/pemi_data_manager.h"
#include "engine/camera.h"
#include "engine/json.h"
#include "engine/node.h"
#include "engine/paths.h"
#include "engine/scene.h"
#include "rewards/hd_data_manager.h"

namespace board_test {

using engine::Json;

rt::EngineOptions BoardSceneTest::MakeOptions() {
  rt::EngineOptions o = EngineTest::MakeOptions();
  o.assetsDir = assets_.path();
  return o;
}

void BoardSceneTest::SetUp() {
  WriteBoardAssets(assets_.path());
  EngineTest::SetUp();
  // The managers are dropped so no saved data carries over from an earlier test. Reset comes
  // before the hooks are set, as it would clear them.
  Pemi_DataManager::ReleaseInstance();
  HD_DataManager::ReleaseInstance();
  BoardHooks::Reset();
  BoardHooks::Get().showWin = [this] { ++wins_; };
  BoardHooks::Get().showRevive = [this] { ++revives_; };
  BoardHooks::Get().playSound = [this](const std::string& s) { sounds_.push_back(s); };
}

// The hooks capture this fixture, so they must be reset before it is destroyed. SetToday({})
// removes a clock that a test may have set.
void BoardSceneTest::TearDown() {
  EngineTest::TearDown();
  HD_DataManager::SetToday({});
  Pemi_DataManager::ReleaseInstance();
  HD_DataManager::ReleaseInstance();
  BoardHooks::Reset();
}

// The save must be written before the load, since the board reads its level then. To start another
// level within one test, release Pemi_DataManager first, or the level already read may be kept.
void BoardSceneTest::StartAtLevel(int level) {
  Json saved = {{"currentLV", level}};
  engine::files::WriteAtomic(engine::Paths::persistentDataPath() + "/gameData_0.json",
                             saved.dump());
  engine().LoadFirstScene("GameScene");
  Step();
  ASSERT_NE(GameCtrl::Existing(), nullptr) << "the scene has no board";
}

GameCtrl& BoardSceneTest::ctrl() { return *GameCtrl::Existing(); }

void BoardSceneTest::LayOutAndSettle() {
  auto& list = ctrl().PingTaiProp;
  for (size_t i = 0; i < list.size(); ++i) {
    // Nine to a row: object 9 starts the second row at x = -5, z = 0, and object 44 lands at x =
    // 5, z = 4.5.
    float x = -5.0f + 1.25f * float(i % 9), z = -1.5f + 1.5f * float(i / 9);
    list[i]->SetPositionAndRotation({x, 0.3f, z}, engine::Quat::Identity());
  }
  Run(1.0f);
}

void BoardSceneTest::Tap(engine::Vec2 p) {
  using K = rt::InputEvent::Kind;
  engine().QueueInput({K::PointerMove, p}, 0);
  engine().QueueInput({K::PointerDown, p}, 0);
  engine().QueueInput({K::PointerUp, p}, 1);
  // The release is queued one frame after the press, so two frames are needed to finish the tap.
  Step(2);
}

void BoardSceneTest::TapObject(engine::Node* obj) {
  // A null from OnPlatform fails here, but the assertion only leaves this helper; the test itself
  // goes on.
  ASSERT_NE(obj, nullptr);
  engine::Vec3 s = engine::Camera::main()->WorldToScreenPoint(obj->position());
  Tap({s.x, s.y});
}

engine::Node* BoardSceneTest::OnPlatform(const std::string& kind, int skip) {
  // skip drops only on a name match, as && stops earlier otherwise. With skip 1 and cow, pig, cow,
  // the second cow is returned.
  for (auto& r : ctrl().PingTaiProp)
    if (r && r->name() == kind && skip-- == 0) return r.get();
  return nullptr;
}

std::vector<std::string> BoardSceneTest::PlatformKinds() {
  std::vector<std::string> kinds;
  for (auto& r : ctrl().PingTaiProp)
    if (r && std::find(kinds.begin(), kinds.end(), r->name()) == kinds.end())
      kinds.push_back(r->name());
  return kinds;
}

std::vector<std::string> BoardSceneTest::TrayNames() {
  std::vector<std::string> names;
  for (auto& r : ctrl().ChooseProp) names.push_back(r ? r->name() : "<gone>");
  return names;
}

// Adding 0.5 rounds to the nearest frame, so 1/60 s gives 1 even if the product falls just under
// it.
void BoardSceneTest::Run(float seconds) { Step(int(seconds * 60.0f + 0.5f)); }

int BoardSceneTest::EffectsShown() {
  int n = 0;
  std::function<void(engine::Node*)> walk = [&](engine::Node* node) {
    // A node marked for destruction can still be in the tree, so it is left out of the count.
    if (node->name() == "hecheng" && node->activeInHierarchy() && !node->IsDestroying()) ++n;
    for (engine::Node* c : node->children()) walk(c);
  };
  for (engine::Node* r : engine::SceneManager::current().roots()) walk(r);
  return n;
}

}  // namespace board_test
