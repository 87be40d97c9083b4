// A bot plays whole levels of the real game (generated data tree, loader scene, loading screen,
// physics, camera) through the driver's board query and taps only, as a player would.
#include <gtest/gtest.h>

#include <map>
#include <ostream>

#include "board/game_ctrl.h"
#include "board/pemi_data_manager.h"
#include "engine/json.h"
#include "engine/paths.h"
#include "framework/routine_manager.h"
#include "framework/scene_controller.h"
#include "rewards/hd_data_manager.h"
#include "runtime/front/driver.h"
#include "shell/game_manager.h"
#include "tests/support/engine_fixture.h"

using engine::Json;

namespace {

class Bot : public tessaro::test::EngineTest {
 protected:
  // Each test is a fresh start of the game from its own save, also when the tests share one
  // process: no scene, no level record, no ledger left from the one before.
  void SetUp() override {
    ResetGame();
    EngineTest::SetUp();
  }
  void TearDown() override {
    driver_.reset();
    EngineTest::TearDown();
    ResetGame();
  }
  static void ResetGame() {
    Norvane::SceneController::Instance().Reset();
    Pemi_DataManager::ReleaseInstance();
    HD_DataManager::ReleaseInstance();
  }
  rt::EngineOptions MakeOptions() override {
    auto o = EngineTest::MakeOptions();
    o.assetsDir.clear();  // the build's data tree ($TESSARO_ASSETS)
    return o;
  }
  Json Ask(const Json& c) { return Json::parse(driver().Execute(c.dump())); }
  rt::Driver& driver() {
    if (!driver_) driver_ = std::make_unique<rt::Driver>(engine());
    return *driver_;
  }
  void StepFrames(int n) { Ask({{"cmd", "step"}, {"frames", n}, {"dt", 1.0 / 120}}); }

  // Taps reachable objects, preferring kinds already in the tray; answers the taps it needed, or
  // -1 when the tray filled up or a panel came up.
  int Play() {
    for (int taps = 0; taps < 400; ++taps) {
      Json b = Ask({{"cmd", "board"}});
      if (!b["ok"].get<bool>()) return -1;
      if (b["platform"].empty() && b["tray"].empty()) return taps;
      // The HUD is always open; any other panel ends the level.
      if (b["tray"].size() >= 7 || b["panels"] != Json::array({"Panel_Game"})) return -1;
      std::map<std::string, int> inTray, onBoard;
      for (auto& t : b["tray"]) ++inTray[t.get<std::string>()];
      for (auto& o : b["platform"]) ++onBoard[o["name"].get<std::string>()];
      const Json* best = nullptr;
      auto score = [&](const Json& o) {
        std::string n = o["name"];
        return std::pair(inTray[n], onBoard[n]);
      };
      for (auto& o : b["platform"])
        if (o.value("top", false) && (!best || score(o) > score(*best))) best = &o;
      if (best) Ask({{"cmd", "tap"}, {"x", (*best)["screen"][0]}, {"y", (*best)["screen"][1]}});
      StepFrames(best ? 48 : 24);
    }
    return -1;
  }

  std::unique_ptr<rt::Driver> driver_;
};

// Each level in its own test: a fresh process, as a player starting the game.
class BotLevel : public Bot, public ::testing::WithParamInterface<int> {};

TEST_P(BotLevel, ClearsTheLevelFromTheFirstScene) {
  const int level = GetParam();
  engine::files::WriteAtomic(engine::Paths::persistentDataPath() + "/gameData_0.json",
                             Json({{"currentLV", level}}).dump());
  engine().LoadFirstScene("GameLoader");
  StepFrames(5 * 120);  // the loading screen, then the board falls and settles
  Json b = Ask({{"cmd", "board"}});
  ASSERT_TRUE(b["ok"].get<bool>()) << "not in the game scene after 5 s: " << b.dump();
  EXPECT_EQ(b["level"], level);
  const size_t objects = level == 0 ? 3 : 15;
  EXPECT_EQ(b["platform"].size(), objects);
  EXPECT_EQ(Play(), static_cast<int>(objects)) << "every object tapped once, no stuck tray";
}

INSTANTIATE_TEST_SUITE_P(Levels, BotLevel, ::testing::Values(0, 4));

// A new player: no save files. After each win the result panel's button starts the next level,
// and the level is saved by then.
TEST_F(Bot, PlaysFromAFreshStartThroughTheTenthLevel) {
  engine().LoadFirstScene("GameLoader");
  StepFrames(5 * 120);
  const std::string saved = engine::Paths::persistentDataPath() + "/gameData_0.json";
  for (int level = 0; level <= 10; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    Json b = Ask({{"cmd", "board"}});
    ASSERT_TRUE(b["ok"].get<bool>()) << b.dump();
    ASSERT_EQ(b["level"], level);
    ASSERT_EQ(b["panels"], Json::array({"Panel_Game"}));
    ASSERT_GT(Play(), 0) << "the bot got stuck";
    StepFrames(60);
    // An interstitial may follow the result; the player closes it once it lets them.
    for (int wait = 0; Ask({{"cmd", "ads"}})["on_screen"].is_object() && wait < 10; ++wait) {
      StepFrames(120);
      Ask({{"cmd", "ads"}, {"finish", true}});
    }
    StepFrames(12);
    b = Ask({{"cmd", "board"}});
    ASSERT_EQ(b["panels"], Json::array({"Panel_Game", "Panel_GameOver"}));
    EXPECT_EQ(b["level"], level + 1);
    auto file = engine::files::ReadAll(saved);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(Json::parse(*file)["currentLV"], level + 1);
    Json tap = Ask({{"cmd", "tap_node"}, {"path", "Canvas/Normal/Panel_GameOver/imgWin/btnNext"}});
    ASSERT_TRUE(tap["ok"].get<bool>()) << tap.dump();
    StepFrames(3 * 120);  // the next board falls and settles
  }
  EXPECT_EQ(Ask({{"cmd", "board"}})["level"], 11);
}

// Replays of monkey runs that once lost a piece off the board: a fixed seed and fixed physics
// steps on the generated platform and catalogue pieces.
struct Replay {
  int level;
  uint64_t seed;
  int steps;
};
void PrintTo(const Replay& r, std::ostream* os) {
  *os << "level " << r.level << ", seed " << r.seed << ", " << r.steps << " steps";
}

class BoardReplay : public Bot, public ::testing::WithParamInterface<Replay> {
 protected:
  rt::EngineOptions MakeOptions() override {
    auto o = Bot::MakeOptions();
    o.seed = GetParam().seed;
    o.seeded = true;
    return o;
  }
};

TEST_P(BoardReplay, EveryPieceStaysOnThePlatform) {
  const Replay r = GetParam();
  engine::files::WriteAtomic(engine::Paths::persistentDataPath() + "/gameData_0.json",
                             Json({{"currentLV", r.level}}).dump());
  engine().LoadFirstScene("GameLoader");
  Json answer = Ask({{"cmd", "step"}, {"frames", r.steps}, {"dt", 0.02}});
  ASSERT_TRUE(answer["ok"].get<bool>()) << answer.dump();
  GameCtrl* ctrl = GameCtrl::Existing();
  ASSERT_NE(ctrl, nullptr) << "not in the game scene";
  ASSERT_EQ(ctrl->PingTaiProp.size(), 45u);
  for (const auto& ref : ctrl->PingTaiProp) {
    ASSERT_TRUE(ref);
    engine::Vec3 p = ref->position();
    EXPECT_TRUE(p.y > -0.5f && p.y < 3 && p.x > -4 && p.x < 4 && p.z > -2 && p.z < 6.5f)
        << ref->name() << " at " << p.x << ", " << p.y << ", " << p.z;
  }
  // The walls, the floor and continuous collision keep the pieces in on their own; the safety
  // net is for what they miss.
  EXPECT_EQ(ctrl->piecesPutBack, 0);
}

INSTANTIATE_TEST_SUITE_P(Monkey, BoardReplay, ::testing::Values(Replay{44, 1499676045u, 600}));

TEST_F(Bot, GameSceneRunsRoutinesAndLongWorkOutlivesTheScene) {
  engine().LoadFirstScene("GameLoader");
  StepFrames(5 * 120);
  ASSERT_TRUE(Ask({{"cmd", "board"}})["ok"].get<bool>()) << "in the game scene";
  tessaro::test::LogCapture log;
  int delayed = 0;
  Norvane::RoutineManager::Delay(0.1f, [&] { ++delayed; });
  StepFrames(24);
  EXPECT_EQ(delayed, 1);

  // A scene routine dies with its scene; one on the game manager goes on over the reload.
  bool sceneDone = false, longDone = false;
  auto waitThenSet = [](bool* flag) -> engine::Routine {
    co_await engine::WaitForSeconds{0.5f};
    *flag = true;
  };
  Norvane::RoutineManager::Instance().StartRoutine(waitThenSet(&sceneDone));
  GameManager::StartPersistentRoutine(waitThenSet(&longDone));
  Norvane::SceneController::Instance().LoadScene("GameScene");
  StepFrames(120);
  EXPECT_FALSE(sceneDone);
  EXPECT_TRUE(longDone);
  EXPECT_FALSE(log.Contains("has no routine host"));
  EXPECT_FALSE(log.Contains("StartRoutine"));
}

}  // namespace
