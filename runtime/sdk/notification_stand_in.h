// runtime/sdk/notification_stand_in.h: the engine side of the local-notification stand-in.
#pragma once

#include "engine/json.h"

namespace rt::notifications {
// A new engine reads the schedule afresh from its data folder.
void Reset();
// Once a frame: delivers what has fallen due (at the first frame also what fell due while the
// game was closed).
void Tick();
// The driver's "notifications" query: channels, the schedule and the delivered ones.
engine::Json DriverQuery(const engine::Json& request);
}  // namespace rt::notifications
