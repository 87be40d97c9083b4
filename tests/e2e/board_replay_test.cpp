// Replays of monkey runs that once lost a piece off the board: the real game, its generated
// platform and catalogue pieces, a fixed seed and fixed physics steps.
#include <gtest/gtest.h>

#include "board/game_ctrl.h"
#include "board/pemi_data_manager.h"
#include "engine/json.h"
#include "engine/paths.h"
#include "runtime/front/driver.h"
#include "tests/support/engine_fixture.h"

using engine::Json;

namespace {

struct Replay {
  int level;
  uint64_t seed;
  int steps;
};
void PrintTo(const Replay& r, std::ostream* os) {
  *os << "level " << r.level << ", seed " << r.seed << ", " << r.steps << " steps";
}

class BoardReplay : public tessaro::test::EngineTest, public ::testing::WithParamInterface<Replay> {
 protected:
  rt::EngineOptions MakeOptions() override {
    auto o = EngineTest::MakeOptions();
    o.assetsDir.clear();  // the build's data tree ($TESSARO_ASSETS)
    o.seed = GetParam().seed;
    o.seeded = true;
    return o;
  }
  // The records are single instances for the run; each replay starts from its own saved level.
  void SetUp() override {
    EngineTest::SetUp();
    Pemi_DataManager::ReleaseInstance();
  }
  void TearDown() override {
    EngineTest::TearDown();
    Pemi_DataManager::ReleaseInstance();
  }
};

TEST_P(BoardReplay, EveryPieceStaysOnThePlatform) {
  const Replay r = GetParam();
  engine::files::WriteAtomic(engine::Paths::persistentDataPath() + "/gameData_0.json",
                             Json({{"currentLV", r.level}}).dump());
  engine().LoadFirstScene("GameLoader");
  rt::Driver driver(engine());
  Json answer = Json::parse(
      driver.Execute(Json({{"cmd", "step"}, {"frames", r.steps}, {"dt", 0.02}}).dump()));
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

}  // namespace
