// runtime/core/engine.h: the engine instance that fronts and tests drive.
//
// Rules:
// - One Engine at a time; `Engine::Get()` is valid between construction and destruction.
// - Modules are added before the first frame and called in the order added; the engine owns
//   the registered ones only.
// - `Frame(dt)` runs exactly one frame in the order of module.h; nothing escapes it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/math.h"
#include "runtime/core/module.h"

namespace rt {

struct EngineOptions {
  std::string dataDir;    // writable folder; empty: XDG rules
  std::string assetsDir;  // built data tree; empty: next to the executable
  uint64_t seed = 0;      // 0: from the clock
  bool seeded = false;
  bool verbose = false;
  bool headless = true;
  int screenWidth = 540;
  int screenHeight = 1170;
};

// Input events queued by fronts; each frame consumes one bucket.
struct InputEvent {
  enum class Kind { PointerDown, PointerUp, PointerMove, KeyDown, KeyUp, Scroll };
  Kind kind;
  engine::Vec2 position{};
  int button = 0;
  engine::Key key = engine::Key::Escape;
  float scroll = 0;
};

// Sees every input that reaches the engine, for recording. `frame` is the frame that consumes
// the input (a pause or resume applies before that frame runs).
class InputWatcher {
 public:
  virtual ~InputWatcher() = default;
  virtual void OnFrame(int64_t frame, float dt) = 0;
  virtual void OnInput(int64_t frame, const InputEvent& e) = 0;
  virtual void OnPause(int64_t frame, bool paused) = 0;
};

class Engine {
 public:
  explicit Engine(EngineOptions options);
  ~Engine();
  static Engine& Get();
  static bool Exists();

  const EngineOptions& options() const { return options_; }
  // Registered modules are added by the constructor; more can be added before the first frame.
  void AddModule(Module* m) { modules_.push_back(m); }
  // The module of that type, or null.
  template <class T>
  T* FindModule() const {
    for (Module* m : modules_)
      if (auto* t = dynamic_cast<T*>(m)) return t;
    return nullptr;
  }
  const std::vector<Module*>& modules() const { return modules_; }

  // Queues the first scene (built at the end of the first frame, like any scene load).
  void LoadFirstScene(const std::string& name);
  void Frame(float dt);

  // Input from fronts: `framesAhead` 0 is the next frame, 1 the one after, ...
  void QueueInput(const InputEvent& e, int framesAhead = 0);
  void SetScreenSize(int w, int h);

  // Runs OnApplicationPause hooks on a change; a pause returns once every save is on disk.
  void SetPaused(bool paused);
  // At most one; null stops watching. The watcher must outlive its use.
  void SetInputWatcher(InputWatcher* watcher) { watcher_ = watcher; }
  void RunQuitHooks();  // OnApplicationQuit on every behaviour, once; then waits for the saves
  bool quitRequested() const;
  int quitCode() const;

 private:
  void FinishSaves();  // the preference changes and every queued save, on disk
  EngineOptions options_;
  std::vector<Module*> modules_;
  std::vector<std::unique_ptr<Module>> ownedModules_;
  bool quitHooksRan_ = false;
  InputWatcher* watcher_ = nullptr;
};

}  // namespace rt
