// The frame loop. Which module runs in which hook, in the order the loop calls them (a module's
// order number decides who goes first within a hook):
//
//   hook          module (order)    what it does there
//   EarlyUpdate   audio (200)       advances the mixer by the unscaled frame time
//                 canvas (400)      lays out changed canvases, sends the frame's pointer events
//                 sdk (600)         ticks the advert stand-in and local notifications
//   FixedStep     physics (300)     steps the physics world, once per fixed step
//   LateUpdate    net (100)         moves web requests on; routines see their results this frame
//                 bundles (250)     finishes asset bundle loads
//   AfterTweens   canvas (400)      lays them out again with the frame's final transforms
//   Shutdown      bundles (250)     finishes the loads still running
//                 render (500)      drops its driver command and the off-screen target
//
// The attribution stand-in (610) uses no hook: it only clears the record when an engine starts
// and ends.
#include "runtime/core/engine.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/log.h"
#include "engine/paths.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "runtime/core/frame_state.h"
#include "runtime/core/module.h"
#include "runtime/core/paths_state.h"
#include "runtime/core/prefs_store.h"
#include "runtime/core/save_worker.h"
#include "runtime/core/tween_runner.h"
#include "runtime/core/world.h"

namespace rt {

void ForceLogOn(bool forced);  // log.cpp
void ResetPools();             // pool.cpp

namespace {
Engine* current = nullptr;
constexpr int kMaxFixedSteps = 5;

template <class F>
void Each(const std::vector<Module*>& list, const char* phase, F&& f) {
  for (Module* m : list) {
    try {
      f(*m);
    } catch (...) {
      engine::World::ReportException(std::string(m->name()) + "." + phase);
    }
  }
}
}  // namespace

Engine::Engine(EngineOptions options) : options_(std::move(options)) {
  assert(!current && "one Engine at a time");
  current = this;
  TimeNow() = TimeState{};
  InputNow() = InputState{};
  App() = AppState{};
  App().headless = options_.headless;
  App().screenWidth = options_.screenWidth;
  App().screenHeight = options_.screenHeight;
  Folders() = PathsState{};
  Folders().persistent = options_.dataDir;
  Folders().assets = options_.assetsDir;
  PrefsStore::Get().Reset();
  engine::Resources::ClearCache();
  ForceLogOn(options_.verbose);
  engine::Log::SetEnabled(true);
  if (options_.seeded) engine::Random::InitState(options_.seed);
  StartSaveWorker();                // before any module can start a thread of its own
  engine::SceneManager::current();  // the world exists before any module
  for (const ModuleEntry& m : RegisteredModules()) {
    try {
      if (auto s = m.factory(*this)) {
        modules_.push_back(s.get());
        ownedModules_.push_back(std::move(s));
      }
    } catch (...) {
      engine::World::ReportException(std::string("module ") + m.name);
    }
  }
}

Engine::~Engine() {
  engine::World::Get().Reset();
  TweenRunner::Get().Clear();
  ResetPools();
  engine::World::Get().Reset();  // pools' own nodes
  for (auto it = modules_.rbegin(); it != modules_.rend(); ++it) {
    try {
      (*it)->Shutdown();
    } catch (...) {
      engine::World::ReportException(std::string((*it)->name()) + ".Shutdown");
    }
  }
  while (!ownedModules_.empty()) ownedModules_.pop_back();  // last made, first gone
  modules_.clear();
  PrefsStore::Get().Flush();  // what the teardown changed, while the data folder is still known
  engine::files::FinishWrites();
  engine::Resources::ClearCache();
  current = nullptr;
}

Engine& Engine::Get() {
  assert(current);
  return *current;
}
bool Engine::Exists() { return current != nullptr; }

void Engine::LoadFirstScene(const std::string& name) {
  engine::World& w = engine::World::Get();
  w.RequestSceneLoad(name);
  w.FlushSceneLoad();
}

void Engine::QueueInput(const InputEvent& e, int framesAhead) {
  auto& q = InputNow().queued;
  size_t index = static_cast<size_t>(std::max(0, framesAhead));
  if (q.size() <= index) q.resize(index + 1);
  q[index].push_back(e);
  if (watcher_) watcher_->OnInput(TimeNow().frameCount + 1 + int64_t(index), e);
}

void Engine::SetScreenSize(int w, int h) {
  App().screenWidth = std::max(1, w);
  App().screenHeight = std::max(1, h);
}

void Engine::Frame(float dt) {
  engine::World& world = engine::World::Get();
  TimeState& t = TimeNow();
  dt = std::max(0.0f, dt);

  t.frameCount += 1;
  if (watcher_) watcher_->OnFrame(t.frameCount, dt);
  t.unscaledDeltaTime = dt;
  t.deltaTime = dt * t.timeScale;
  t.unscaledTime += dt;
  t.time += t.deltaTime;

  InputNow().BeginFrame();
  Each(modules_, "EarlyUpdate", [](Module& m) { m.EarlyUpdate(); });
  world.RunStarts();

  const float fixed = engine::Time::fixedDeltaTime();
  t.fixedAccumulator += t.deltaTime;
  int steps = 0;
  while (t.fixedAccumulator + 1e-7 >= fixed && steps < kMaxFixedSteps) {
    t.inFixedStep = true;
    world.RunFixedUpdate();
    Each(modules_, "FixedStep", [fixed](Module& m) { m.FixedStep(fixed); });
    t.inFixedStep = false;
    t.fixedAccumulator -= fixed;
    ++steps;
  }
  if (steps == kMaxFixedSteps && t.fixedAccumulator >= fixed)
    t.fixedAccumulator = 0;  // a long frame is not made up later

  world.RunStarts();
  world.RunUpdate();
  Each(modules_, "LateUpdate", [](Module& m) { m.LateUpdate(); });
  world.RunRoutines();
  world.RunInvokes();
  TweenRunner::Get().Advance();
  Each(modules_, "AfterTweens", [](Module& m) { m.AfterTweens(); });

  world.FlushDestroys();
  if (world.sceneLoadPending()) world.FlushSceneLoad();
  world.Compact();
  PrefsStore::Get().Flush();  // the frame's preference changes in one write
  ReportFinishedWrites();
}

void Engine::FinishSaves() {
  PrefsStore::Get().Flush();
  engine::files::FinishWrites();
}

void Engine::SetPaused(bool paused) {
  if (App().paused == paused) return;
  App().paused = paused;
  if (watcher_) watcher_->OnPause(TimeNow().frameCount + 1, paused);
  engine::World::Get().BroadcastPause(paused);
  // A paused game may be killed without another word: what it saved is on disk before it sleeps.
  if (paused) FinishSaves();
}

void Engine::RunQuitHooks() {
  if (quitHooksRan_) return;
  quitHooksRan_ = true;
  engine::World::Get().BroadcastQuit();
  FinishSaves();
}

bool Engine::quitRequested() const { return App().quitRequested; }
int Engine::quitCode() const { return App().quitCode; }

}  // namespace rt
