// runtime/front/driver.h: the automation driver: one JSON command a line in, one JSON answer a
// line out. Fronts feed it lines and print its answers; it never reads or writes streams itself.
//
// Built-in commands: step, tap, tap_node, find, key, pause, hash, quit. Modules add more through
// engine::Driver::Register (engine/driver.h).
#pragma once

#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

#include "engine/json.h"
#include "engine/node.h"
#include "runtime/core/engine.h"

namespace rt {

class Driver {
 public:
  explicit Driver(Engine& engine);

  // How `step` runs frames. The default runs engine.Frame(dt) `frames` times and stops early
  // when the game asks to quit; the window front also renders and presents.
  using Stepper = std::function<void(int frames, float dt)>;
  void SetStepper(Stepper stepper) { stepper_ = std::move(stepper); }

  // Executes one line and answers one JSON object (without a newline). Never throws.
  std::string Execute(std::string_view line);
  // True after a `quit` command.
  bool quitRequested() const { return quit_; }

 private:
  engine::Json Run(const engine::Json& request);
  engine::Json Step(const engine::Json& r);
  engine::Json Tap(const engine::Json& r);
  engine::Json TapNode(const engine::Json& r);
  engine::Json Find(const engine::Json& r);
  engine::Json Key(const engine::Json& r);
  engine::Json Pause(const engine::Json& r);
  engine::Json Hash(const engine::Json& r);
  engine::Json Reload();
  void QueueTap(engine::Vec2 p);

  Engine& engine_;
  Stepper stepper_;
  bool quit_ = false;
};

// The longest command line the driver takes; longer lines are answered with an error.
inline constexpr size_t kMaxDriverLine = size_t(1) << 20;
// Reads one line of `in` into `line` without its newline, keeping at most kMaxDriverLine + 1
// characters of it (the rest of a longer line is read and dropped, so the driver's memory stays
// bounded and the answer still says the line was too long). False at the end of the input.
bool ReadDriverLine(std::istream& in, std::string& line);

// The state that `hash` digests: what every registered part adds. The
// digest of it (16 hex digits), as `hash` answers it.
engine::Json GameState();
std::string StateHash(const engine::Json& state);

// The screen point of a node through the registered locators, as `tap_node` uses it.
std::optional<engine::Vec2> LocateNode(const engine::Node& node);

}  // namespace rt
