// HUD costs on the game's own scene (the built data tree): a settled headless frame at level 18
// with the HUD and without it (the difference is the HUD's share), and one HUD refresh.
#include <benchmark/benchmark.h>

#include "bench/board/bench_game.h"
#include "rewards/panel_game.h"
#include "shell/game_ui_manager.h"

namespace {

using bench::kDt;

struct Game : bench::Game {
  explicit Game(int level) : bench::Game(level, TESSARO_DATA) {
    Run(120 * 10);  // the pile falls and settles
  }
  Pairo::Panel_Game* hud() { return Pairo::UIManager::Instance().GetPanel<Pairo::Panel_Game>(); }
};

void BM_SettledFrame(benchmark::State& state) {
  const bool withHud = state.range(0) != 0;
  Game game(18);
  if (!game.ctrl() || !game.hud()) return state.SkipWithError("no board or HUD");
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
