// Frame cost of the renderer at 540 x 1170: 45 textured objects with the shadow map and one
// outline, drawn off-screen on Mesa (llvmpipe without a GPU). Each figure is one whole frame,
// waited for with glFinish. Arguments: GLES (0/1), a moving piece (0/1: a resting pile reuses
// its shadow map; a moving one redraws it every frame).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "bench/physics/board.h"
#include "engine/camera.h"
#include "engine/render.h"
#include "engine/texture.h"
#include "runtime/core/engine.h"
#include "runtime/physics/physics_world.h"
#include "runtime/render/gl_renderer.h"
#include "runtime/render/offscreen_context.h"

namespace {

namespace fs = std::filesystem;

std::string WriteAssets() {
  fs::path root = fs::temp_directory_path() / "tessaro-render-bench";
  fs::create_directories(root / "Resources/Textures");
  engine::Image img;
  img.width = img.height = 256;
  img.rgba.resize(256 * 256 * 4);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      uint8_t* p = &img.rgba[(static_cast<size_t>(y) * 256 + x) * 4];
      bool light = ((x / 32) + (y / 32)) % 2 == 0;
      p[0] = light ? 250 : 90;
      p[1] = light ? 200 : 60;
      p[2] = light ? 120 : 160;
      p[3] = 255;
    }
  std::ofstream(root / "Resources/Textures/checker.png", std::ios::binary)
      << engine::EncodePng(img);
  return root.string();
}

void BM_Frame45TexturedWithShadowsAndOutline(benchmark::State& state) {
  bool gles = state.range(0) != 0;
  bool moving = state.range(1) != 0;  // one piece turns every frame, so the shadow map is redrawn
  rt::EngineOptions o;
  o.dataDir = (fs::temp_directory_path() / "tessaro-render-bench-data").string();
  o.assetsDir = WriteAssets();
  o.headless = true;
  rt::Engine engine(o);
  std::string error;
  auto context = rt::OffscreenContext::Create(gles, error);
  auto renderer =
      context ? rt::GlRenderer::Create(&rt::OffscreenContext::Proc, gles, error) : nullptr;
  if (!renderer) {
    state.SkipWithError(("no off-screen GL: " + error).c_str());
    return;
  }
  engine::Node* cam = engine::Node::Create("Main Camera");
  cam->SetPositionAndRotation({0, 10, -4}, engine::Quat::Euler(68, 0, 0));
  cam->AddBehaviour<engine::Camera>()->isMain = true;
  engine::Node* light = engine::Node::Create("Light");
  light->SetRotation(engine::Quat::Euler(55, -30, 0));
  light->AddBehaviour<engine::Light>();
  engine::Node::Create("Environment")->AddBehaviour<engine::Environment>();
  auto bodies = bench::BuildReferenceBoard(TESSARO_REFERENCE_BOARD);
  engine::Node* top = engine::Node::Create("PlatformTop");
  top->SetPosition({0, -0.25f, 0});
  top->SetLocalScale({6, 0.5f, 6});
  top->AddBehaviour<engine::MeshRenderer>()->castShadows = false;
  for (int i = 0; i < 400; ++i) rt::PhysicsWorld::Get()->Step(0.02f);  // the settled pile
  for (engine::Node* b : bodies) {
    engine::Node* visual = engine::Node::Create("visual", b);
    visual->SetLocalScale({0.5f, 0.4f, 0.3f});
    auto* mr = visual->AddBehaviour<engine::MeshRenderer>();
    mr->texture = "Textures/checker.png";
  }
  engine::Outline::Set(bodies[0], engine::Color(1, 0.85f, 0.1f), 4);

  renderer->RenderFrame(540, 1170);  // uploads happen once, outside the timing
  renderer->Finish();
  float angle = 0;
  for (auto _ : state) {
    if (moving) bodies[1]->SetRotation(engine::Quat::Euler(0, angle += 1, 0));
    renderer->RenderFrame(540, 1170);
    renderer->Finish();
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.SetLabel(renderer->description());
  renderer.reset();
}

BENCHMARK(BM_Frame45TexturedWithShadowsAndOutline)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2)
    ->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();
