// The golden replay: a short recorded game at level 4 (it merges, takes a piece back with the
// undo prop through a rewarded advert, and clears the board) must end in the recorded state.
// tests/e2e/data/record_golden.py records it again after a change of behaviour on purpose.
#include <gtest/gtest.h>

#include "board/pemi_data_manager.h"
#include "engine/json.h"
#include "engine/paths.h"
#include "engine/time.h"
#include "framework/scene_controller.h"
#include "rewards/hd_data_manager.h"
#include "runtime/front/driver.h"
#include "runtime/front/options.h"
#include "runtime/front/replay.h"
#include "tests/support/engine_fixture.h"

using engine::Json;

namespace {

// The board's final state digest; the ledger's dates come from the day in the recording's header.
constexpr const char* kGoldenHash = "d9573be57da54eaa";

class GoldenReplay : public tessaro::test::EngineTest {
 protected:
  void SetUp() override {
    std::string error;
    replay_ = rt::ReadReplay(TESSARO_GOLDEN_REPLAY, error);
    ASSERT_TRUE(replay_) << error;
    ResetGame();
    ASSERT_NE(replay_->today, 0) << "the header gives the day it was recorded on";
    // The clock says another day than the recording's; playback sets the recorded one, as the
    // game does before its first scene.
    engine::Time::SetToday(replay_->today == 20260415 ? 20260416 : 20260415);
    rt::AppOptions opts;
    rt::StartLikeReplay(*replay_, opts);
    ASSERT_EQ(opts.seed, replay_->seed);
    EngineTest::SetUp();
  }
  void TearDown() override {
    EngineTest::TearDown();
    ResetGame();
    engine::Time::SetToday(0);
  }
  static void ResetGame() {
    Norvane::SceneController::Instance().Reset();
    Pemi_DataManager::ReleaseInstance();
    HD_DataManager::ReleaseInstance();
  }
  rt::EngineOptions MakeOptions() override {
    auto o = EngineTest::MakeOptions();
    o.assetsDir.clear();  // the build's data tree ($TESSARO_ASSETS)
    o.seed = replay_->seed;
    o.verbose = false;
    return o;
  }
  std::optional<rt::Replay> replay_;
};

TEST_F(GoldenReplay, EndsInTheRecordedState) {
  engine::files::WriteAtomic(engine::Paths::persistentDataPath() + "/gameData_0.json",
                             Json({{"currentLV", 4}}).dump());
  engine().LoadFirstScene(replay_->scene);
  rt::Driver driver(engine());
  int64_t frames = rt::PlayReplay(engine(), *replay_, driver);
  EXPECT_EQ(frames, int64_t(replay_->dts.size()));
  Json state = rt::GameState();
  EXPECT_EQ(state["level"], 5) << "the win moved the record on to the next level";
  EXPECT_EQ(state["platform"], Json::array()) << "the board is cleared";
  EXPECT_EQ(state["tray"], Json::array());
  EXPECT_EQ(rt::StateHash(state), kGoldenHash) << state.dump();
}

}  // namespace
