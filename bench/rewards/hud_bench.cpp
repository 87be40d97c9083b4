// HUD costs on the game's own scene (the built data tree): a settled headless frame at level 18
// with the HUD and without it (the difference is the HUD's share), and one HUD refresh.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "board/game_ctrl.h"
#include "board/pemi_data_manager.h"
#include "engine/json.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "rewards/hd_data_manager.h"
#include "rewards/panel_game.h"
#include "runtime/core/engine.h"
#include "shell/game_ui_manager.h"

namespace {

constexpr float kDt = 1.0f / 120.0f;

struct Game {
  std::filesystem::path dir;
  std::unique_ptr<rt::Engine> engine;

  explicit Game(int level) {
    dir = std::filesystem::temp_directory_path() /
          ("tessaro-hud-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    rt::EngineOptions o;
    o.dataDir = (dir / "data").string();
    o.assetsDir = TESSARO_DATA;
    o.seeded = true;
    o.seed = 18;
    engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
    Pemi_DataManager::ReleaseInstance();
    HD_DataManager::ReleaseInstance();
    engine = std::make_unique<rt::Engine>(o);
    engine::files::WriteAtomic(engine::Paths::persistentDataPath() + "/gameData_0.json",
                               engine::Json{{"currentLV", level}}.dump());
    engine->LoadFirstScene("GameScene");
    Run(120 * 10);  // the pile falls and settles
  }
  ~Game() {
    engine.reset();
    Pemi_DataManager::ReleaseInstance();
    HD_DataManager::ReleaseInstance();
    engine::Log::SetSink({});
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  Pairo::Panel_Game* hud() { return Pairo::UIManager::Instance().GetPanel<Pairo::Panel_Game>(); }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) engine->Frame(kDt);
  }
};

void BM_SettledFrame(benchmark::State& state) {
  const bool withHud = state.range(0) != 0;
  Game game(18);
  if (!GameCtrl::Existing() || !game.hud()) return state.SkipWithError("no board or HUD");
  if (!withHud) {
    Pairo::UIManager::Instance().HidePanel<Pairo::Panel_Game>();
    game.Run(2);
  }
  for (auto _ : state) game.engine->Frame(kDt);
  state.SetLabel(withHud ? "with HUD" : "without HUD");
}
BENCHMARK(BM_SettledFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// One refresh with something to change each time: the balance moves, so the label is rebuilt.
void BM_HudRefresh(benchmark::State& state) {
  Game game(0);  // the first level: the hand follows an object as well
  Pairo::Panel_Game* hud = game.hud();
  if (!hud) return state.SkipWithError("no HUD");
  HD_JsonData& d = HD_DataManager::Instance()->data;
  int coupons = 0;
  for (auto _ : state) {
    d.setMoneyQuan(++coupons % 100000);
    hud->__UpUI();
  }
}
BENCHMARK(BM_HudRefresh)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
