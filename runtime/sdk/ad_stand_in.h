// runtime/sdk/ad_stand_in.h: the engine side of the ad stand-in (engine/ads.h is the game's).
#pragma once

#include "engine/json.h"

namespace rt {

namespace ads {
// A fresh SDK for a new engine: no subscriptions, nothing started, nothing on screen.
void Reset();
// Once a frame, after the canvas has handled the pointer: delivers the events due, runs the
// advert on screen and keeps taps that belong to an advert away from the game.
void Tick(float unscaledDt);
// The driver's "ads" command: the state, or a change of the script (see the README).
engine::Json DriverCommand(const engine::Json& request);
}  // namespace ads

}  // namespace rt
