#include "runtime/core/frame_state.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <random>

#include "engine/application.h"
#include "engine/random.h"
#include "engine/time.h"

namespace rt {

TimeState& TimeNow() {
  static TimeState t;
  return t;
}
InputState& InputNow() {
  static InputState s;
  return s;
}
AppState& App() {
  static AppState a;
  return a;
}

void InputState::BeginFrame() {
  down.fill(false);
  up.fill(false);
  keyDown.fill(false);
  keyUp.fill(false);
  scroll = 0;
  if (queued.empty()) return;
  std::vector<InputEvent> events = std::move(queued.front());
  queued.pop_front();
  for (const InputEvent& e : events) {
    int b = std::clamp(e.button, 0, kButtons - 1);
    auto k = static_cast<size_t>(e.key);
    switch (e.kind) {
      case InputEvent::Kind::PointerDown:
        position = e.position;
        if (!held[b]) down[b] = true;
        held[b] = true;
        break;
      case InputEvent::Kind::PointerUp:
        position = e.position;
        if (held[b]) up[b] = true;
        held[b] = false;
        break;
      case InputEvent::Kind::PointerMove:
        position = e.position;
        break;
      case InputEvent::Kind::KeyDown:
        if (!keyHeld[k]) keyDown[k] = true;
        keyHeld[k] = true;
        break;
      case InputEvent::Kind::KeyUp:
        if (keyHeld[k]) keyUp[k] = true;
        keyHeld[k] = false;
        break;
      case InputEvent::Kind::Scroll:
        scroll += e.scroll;
        break;
    }
  }
}

}  // namespace rt

namespace engine {

using rt::TimeNow;

float Time::deltaTime() {
  auto& t = TimeNow();
  return t.inFixedStep ? fixedDeltaTime() : t.deltaTime;
}
float Time::unscaledDeltaTime() { return TimeNow().unscaledDeltaTime; }
float Time::time() { return static_cast<float>(TimeNow().time); }
float Time::unscaledTime() { return static_cast<float>(TimeNow().unscaledTime); }
double Time::realtimeSinceStartup() { return TimeNow().unscaledTime; }
float Time::fixedDeltaTime() { return 0.02f; }
int64_t Time::frameCount() { return TimeNow().frameCount; }
float Time::timeScale() { return TimeNow().timeScale; }
void Time::SetTimeScale(float s) { TimeNow().timeScale = std::max(0.0f, s); }
int Time::targetFrameRate() { return TimeNow().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { TimeNow().targetFrameRate = fps; }

namespace {
int& FixedToday() {
  static int day = 0;
  return day;
}
}  // namespace

int Time::today() {
  if (int fixed = FixedToday()) return fixed;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}
void Time::SetToday(int ymd) { FixedToday() = std::max(0, ymd); }

static int ButtonIndex(int b) { return b >= 0 && b < rt::InputState::kButtons ? b : -1; }
Vec2 Input::mousePosition() { return rt::InputNow().position; }
bool Input::GetMouseButtonDown(int b) { return ButtonIndex(b) >= 0 && rt::InputNow().down[b]; }
bool Input::GetMouseButton(int b) { return ButtonIndex(b) >= 0 && rt::InputNow().held[b]; }
bool Input::GetMouseButtonUp(int b) { return ButtonIndex(b) >= 0 && rt::InputNow().up[b]; }
bool Input::GetKeyDown(Key k) { return rt::InputNow().keyDown[static_cast<size_t>(k)]; }
bool Input::GetKey(Key k) { return rt::InputNow().keyHeld[static_cast<size_t>(k)]; }
bool Input::GetKeyUp(Key k) { return rt::InputNow().keyUp[static_cast<size_t>(k)]; }
float Input::mouseScrollDelta() { return rt::InputNow().scroll; }

int Screen::width() { return rt::App().screenWidth; }
int Screen::height() { return rt::App().screenHeight; }

void Application::Quit(int code) {
  auto& a = rt::App();
  if (!a.quitRequested) a.quitCode = code;
  a.quitRequested = true;
}
bool Application::isQuitting() { return rt::App().quitRequested; }
bool Application::isPaused() { return rt::App().paused; }
bool Application::isHeadless() { return rt::App().headless; }

namespace {
std::mt19937_64& Generator() {
  static std::mt19937_64 gen(
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  return gen;
}
}  // namespace

void Random::InitState(uint64_t seed) { Generator().seed(seed); }

float Random::Range(float a, float b) {
  if (a > b) std::swap(a, b);
  // 24 random bits give every float step of [0, 1] with both ends reachable.
  uint64_t bits = Generator()() >> 40;
  float t = static_cast<float>(bits) / static_cast<float>((1u << 24) - 1);
  return a + (b - a) * t;
}

int Random::Range(int a, int b) {
  if (b <= a) return a;
  std::uniform_int_distribution<int> d(a, b - 1);
  return d(Generator());
}

float Random::value() { return Range(0.0f, 1.0f); }

}  // namespace engine
