// Frame cost of the game scene as a player sees it, drawn off-screen at 540 x 1170 on Mesa
// (llvmpipe without a GPU): the built data tree's "GameScene" at level 18 (45 generated pieces,
// the garden, the tray), each frame waited for with glFinish. Cases: the settled board, and the
// board with three pieces spinning in the tray, and the board with one piece on the platform
// rocking every frame (the shadow map and the 3D scene change each frame, as after a tap; the
// renderer draws again only around the piece and its shadow). "redrawn_share": the part of the
// frame drawn again, on average. "whole": every frame drawn whole, as while the pile falls.
//
// The data tree is TESSARO_BENCH_ASSETS when set (to compare two trees), else the build's own.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "board/game_ctrl.h"
#include "board/pemi_data_manager.h"
#include "engine/camera.h"
#include "engine/json.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "rewards/hd_data_manager.h"
#include "runtime/core/engine.h"
#include "runtime/render/gl_renderer.h"
#include "runtime/render/offscreen_context.h"

namespace {

namespace fs = std::filesystem;
constexpr float kDt = 1.0f / 120.0f;

double ProcessCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

void BM_GameSceneLevel18(benchmark::State& state) {
  const int inTray = int(state.range(0));
  const bool rocking = state.range(1) != 0;
  const bool whole = state.range(2) != 0;
  fs::path dir = fs::temp_directory_path() / ("tessaro-scene-bench-" + std::to_string(::getpid()));
  rt::EngineOptions o;
  o.dataDir = (dir / "data").string();
  const char* assets = std::getenv("TESSARO_BENCH_ASSETS");
  o.assetsDir = assets && *assets ? assets : TESSARO_DATA_DIR;
  o.headless = true;
  o.seeded = true;
  o.seed = 18;
  o.screenWidth = 540;
  o.screenHeight = 1170;
  engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
  Pemi_DataManager::ReleaseInstance();
  HD_DataManager::ReleaseInstance();
  {
    rt::Engine engine(o);
    engine::files::WriteAtomic(engine::Paths::persistentDataPath() + "/gameData_0.json",
                               engine::Json{{"currentLV", 18}}.dump());
    engine.LoadFirstScene("GameScene");
    for (int i = 0; i < 120 * 12; ++i) engine.Frame(kDt);  // the pile settles, the veil is gone
    GameCtrl* ctrl = GameCtrl::Existing();
    std::string error;
    auto context = rt::OffscreenContext::Create(false, error);
    auto renderer =
        context ? rt::GlRenderer::Create(&rt::OffscreenContext::Proc, false, error) : nullptr;
    if (!ctrl || !renderer) {
      state.SkipWithError(ctrl ? ("no off-screen GL: " + error).c_str() : "no board");
    } else {
      // Take pieces of different kinds into the tray, as a player would tap them.
      using K = rt::InputEvent::Kind;
      std::vector<std::string> taken;
      for (size_t i = 0; int(taken.size()) < inTray && i < ctrl->PingTaiProp.size(); ++i) {
        engine::Node* obj = ctrl->PingTaiProp[i].get();
        if (!obj || std::find(taken.begin(), taken.end(), obj->name()) != taken.end()) continue;
        engine::Vec3 s = engine::Camera::main()->WorldToScreenPoint(obj->position());
        engine.QueueInput({K::PointerMove, {s.x, s.y}}, 0);
        engine.QueueInput({K::PointerDown, {s.x, s.y}}, 0);
        engine.QueueInput({K::PointerUp, {s.x, s.y}}, 1);
        size_t before = ctrl->ChooseProp.size();
        for (int f = 0; f < 60; ++f) engine.Frame(kDt);
        if (ctrl->ChooseProp.size() > before) taken.push_back(ctrl->ChooseProp.back()->name());
      }
      renderer->SetPartialRedraw(!whole);
      renderer->RenderFrame(540, 1170);  // uploads happen once, outside the timing
      renderer->Finish();
      // The renderer's threads share the machine with everything else on it: their CPU time a
      // frame (all threads of the process) says what a frame costs better than the wall clock.
      engine::Node* rocked = nullptr;
      if (rocking)
        for (const auto& p : ctrl->PingTaiProp)
          if (p) rocked = p.get();
      const engine::Vec3 rest = rocked ? rocked->position() : engine::Vec3{};
      int64_t frame = 0;
      auto step = [&] {
        engine.Frame(kDt);
        if (rocked) rocked->SetPosition(rest + engine::Vec3{0, 0.02f * float(++frame % 2), 0});
      };
      const double cpuBefore = ProcessCpuSeconds();
      for (auto _ : state) {
        step();
        renderer->RenderFrame(540, 1170);
        renderer->Finish();
      }
      const double frames = double(std::max<int64_t>(1, state.iterations()));
      state.counters["cpu_ms_all_threads"] = (ProcessCpuSeconds() - cpuBefore) * 1000 / frames;
      // The split by pass, from separate frames that wait for the GPU after every pass (so the
      // timed frames above are not slowed by it).
      renderer->SetPassTiming(true);
      rt::GlRenderer::PassTimes sum;
      double update = 0;   // the game's own frame: behaviours, motion, physics
      double redrawn = 0;  // the share of the frame drawn again
      const int timedFrames = 30;
      for (int i = 0; i < timedFrames; ++i) {
        const auto start = std::chrono::steady_clock::now();
        step();
        update +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count() /
            timedFrames;
        renderer->RenderFrame(540, 1170);
        for (const rt::PixelRect& r : renderer->redrawn())
          redrawn += double(r.area()) / (540.0 * 1170.0) / timedFrames;
        const auto& t = renderer->passTimes();
        for (auto slot : {&rt::GlRenderer::PassTimes::collect, &rt::GlRenderer::PassTimes::shadow,
                          &rt::GlRenderer::PassTimes::masks, &rt::GlRenderer::PassTimes::main,
                          &rt::GlRenderer::PassTimes::outline, &rt::GlRenderer::PassTimes::smooth,
                          &rt::GlRenderer::PassTimes::ui})
          sum.*slot += t.*slot / timedFrames;
      }
      renderer->SetPassTiming(false);
      state.counters["ms_update"] = update;
      state.counters["redrawn_share"] = redrawn;
      state.counters["ms_collect"] = sum.collect;
      state.counters["ms_shadow"] = sum.shadow;
      state.counters["ms_masks"] = sum.masks;
      state.counters["ms_main"] = sum.main;
      state.counters["ms_outline"] = sum.outline;
      state.counters["ms_smooth"] = sum.smooth;
      state.counters["ms_ui"] = sum.ui;
      state.counters["tray"] = double(ctrl->ChooseProp.size());
      state.SetLabel(renderer->description());
    }
    renderer.reset();
  }
  Pemi_DataManager::ReleaseInstance();
  HD_DataManager::ReleaseInstance();
  engine::Log::SetSink({});
  std::error_code ec;
  fs::remove_all(dir, ec);
}
BENCHMARK(BM_GameSceneLevel18)
    ->ArgNames({"tray", "rocking", "whole"})
    ->Args({0, 0, 0})
    ->Args({3, 0, 0})
    ->Args({0, 1, 0})
    ->Args({0, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2)
    ->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();
