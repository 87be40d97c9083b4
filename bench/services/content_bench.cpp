// The content services on the build's data tree: reading and parsing every table of the "config"
// bundle as a start of the game does (bundle opened from disk each time), and one text lookup.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include "runtime/core/engine.h"
#include "services/assets_manager.h"
#include "services/config_manager.h"
#include "services/language_manager.h"

namespace {

struct Game {
  std::unique_ptr<rt::Engine> engine;
  Game() {
    rt::EngineOptions o;
    o.assetsDir = TESSARO_DATA_DIR;
    o.dataDir = (std::filesystem::temp_directory_path() / "tessaro-content-bench").string();
    engine = std::make_unique<rt::Engine>(o);
  }
};

void BM_LoadEveryConfigTable(benchmark::State& state) {
  Game game;
  auto& assets = Lumo::AssetsManager::Instance();
  auto& config = Lumo::ConfigManager::Instance();
  size_t rows = 0, tables = 0;
  for (auto _ : state) {
    assets.RemoveAllAssetBundle();  // a fresh start: the bundle comes from disk
    std::istringstream index(config.ReadConfigByAB("config", "Assets/Config/index.txt"));
    rows = tables = 0;
    for (std::string name; std::getline(index, name);) {
      if (!name.ends_with(".csv")) continue;
      rows += config.ParseConfig(config.ReadConfigByAB("config", "Assets/Config/" + name)).size();
      ++tables;
    }
    benchmark::DoNotOptimize(rows);
  }
  if (tables == 0) state.SkipWithError("the config bundle holds no table");
  state.counters["tables"] = double(tables);
  state.counters["rows"] = double(rows);
}
BENCHMARK(BM_LoadEveryConfigTable)->Unit(benchmark::kMillisecond);

void BM_GetText(benchmark::State& state) {
  Game game;
  Lumo::LanguageManager& lan = Lumo::LanguageManager::Instance();
  lan.Reload();
  if (lan.GetText("loading_hint").empty()) state.SkipWithError("no language table");
  for (auto _ : state) benchmark::DoNotOptimize(lan.GetText("loading_hint"));
}
BENCHMARK(BM_GetText);

}  // namespace

BENCHMARK_MAIN();
