// bench/board/bench_game.h: the game scene for benchmarks, at a given level, in a temporary
// folder: the small test scene with box objects, or a built data tree's "GameScene" when
// `assets` names one. The engine log is silenced while it lives.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "board/game_ctrl.h"
#include "board/pemi_data_manager.h"
#include "engine/json.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "rewards/hd_data_manager.h"
#include "runtime/core/engine.h"
#include "tests/board/board_assets.h"

namespace bench {

inline constexpr float kDt = 1.0f / 120.0f;

struct Game {
  std::filesystem::path dir;
  std::unique_ptr<rt::Engine> engine;

  Game(int level, const char* assets) {
    dir = std::filesystem::temp_directory_path() /
          ("tessaro-board-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    rt::EngineOptions o;
    o.dataDir = (dir / "data").string();
    if (assets && *assets) {
      o.assetsDir = assets;
    } else {
      o.assetsDir = (dir / "assets").string();
      board_test::WriteBoardAssets(o.assetsDir);
    }
    o.seeded = true;
    o.seed = 18;
    engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
    Pemi_DataManager::ReleaseInstance();
    HD_DataManager::ReleaseInstance();
    engine = std::make_unique<rt::Engine>(o);
    engine::files::WriteAtomic(engine::Paths::persistentDataPath() + "/gameData_0.json",
                               engine::Json{{"currentLV", level}}.dump());
    engine->LoadFirstScene("GameScene");
    engine->Frame(kDt);
  }
  ~Game() {
    engine.reset();
    Pemi_DataManager::ReleaseInstance();
    HD_DataManager::ReleaseInstance();
    engine::Log::SetSink({});
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  GameCtrl* ctrl() { return GameCtrl::Existing(); }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) engine->Frame(kDt);
  }
};

}  // namespace bench
