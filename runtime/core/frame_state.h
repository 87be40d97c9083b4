// runtime/core/frame_state.h: the engine-wide state behind Time, Input, Screen and Application.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "engine/input.h"
#include "runtime/core/engine.h"

namespace rt {

struct TimeState {
  float deltaTime = 0, unscaledDeltaTime = 0;
  double time = 0, unscaledTime = 0;
  int64_t frameCount = 0;
  float timeScale = 1;
  int targetFrameRate = -1;
  bool inFixedStep = false;
  double fixedAccumulator = 0;
};

struct InputState {
  static constexpr int kButtons = 3;
  engine::Vec2 position{};
  std::array<bool, kButtons> held{}, down{}, up{};
  std::array<bool, static_cast<int>(engine::Key::Count)> keyHeld{}, keyDown{}, keyUp{};
  float scroll = 0;
  std::deque<std::vector<InputEvent>> queued;  // front: the next frame's events

  void BeginFrame();  // applies the next frame's events
};

struct AppState {
  bool quitRequested = false;
  int quitCode = 0;
  bool paused = false;
  bool headless = true;
  int screenWidth = 540, screenHeight = 1170;
};

TimeState& TimeNow();
InputState& InputNow();
AppState& App();

}  // namespace rt
