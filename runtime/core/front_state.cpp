/*
 * Keeps the splash flag, the end time of the current shake and the UI draw list provider, and
 * works out the shake offset from the clock at each call.
 */
#include "runtime/core/front_state.h"

#include <cmath>

#include "engine/time.h"
#include "runtime/core/ui_draw_list.h"

namespace rt {

namespace {
bool splash = true;
double shakeUntil = 0;
UiDrawListProvider* uiProvider = nullptr;
}  // namespace

void SetSplashVisible(bool visible) { splash = visible; }
bool SplashVisible() { return splash; }

void StartShake(float seconds) {
  double until = engine::Time::realtimeSinceStartup() + seconds;
  // Overlapping shakes share the later end time, so a short one cannot cut a longer one off.
  if (until > shakeUntil) shakeUntil = until;
}

ShakeOffset CurrentShake() {
  double now = engine::Time::realtimeSinceStartup();
  if (now >= shakeUntil) return {};
  // A few pixels, alternating quickly, fading out towards the end.
  double left = shakeUntil - now;
  int amp = left > 0.05 ? 4 : 2;
  // The phase steps 60 times a second: at now = 10.06 it is 603 % 4 = 3, so an amplitude of 4
  // gives {-4, 0}.
  int phase = static_cast<int>(now * 60.0) % 4;
  static const int dx[4] = {1, -1, 1, -1}, dy[4] = {0, 1, -1, 0};
  return {dx[phase] * amp, dy[phase] * amp};
}

void SetUiDrawListProvider(UiDrawListProvider* provider) { uiProvider = provider; }
UiDrawListProvider* GetUiDrawListProvider() { return uiProvider; }

}  // namespace rt
