// runtime/core/front_state.h: small bits of state that services set and the window front shows.
#pragma once

namespace rt {

// The start-up splash (a full-window picture with the game's name) shows from launch until the
// game's native "RemoveSplash" call.
void SetSplashVisible(bool visible);
bool SplashVisible();

// A vibration shakes the window picture by a few pixels for its duration (in unscaled seconds).
void StartShake(float seconds);
// Offset in pixels to draw the frame at now; {0, 0} when not shaking.
struct ShakeOffset {
  int x = 0, y = 0;
};
ShakeOffset CurrentShake();

}  // namespace rt
