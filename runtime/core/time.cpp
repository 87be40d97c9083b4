/*
 * Gives callers their clock by reading the shared frame state behind TimeNow(); the setters for
 * time scale and target frame rate write to that same state. The calendar day comes from the
 * system clock instead, unless a fixed day has been set.
 */
#include "engine/time.h"

#include <algorithm>
#include <ctime>

#include "runtime/core/frame_state.h"

namespace engine {

using rt::TimeNow;

float Time::deltaTime() {
  auto& t = TimeNow();
  // Inside a fixed step callers get the constant 0.02 s, whatever the frame took.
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
  // Zero means no fixed day, so SetToday with 0 or a negative number goes back to the system
  // clock.
  if (int fixed = FixedToday()) return fixed;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}
void Time::SetToday(int ymd) { FixedToday() = std::max(0, ymd); }

}  // namespace engine
