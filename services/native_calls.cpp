// Calls into the app's native part that are not vibration.
#include "engine/native.h"
#include "services/game_utility.h"

namespace GameUtility::Native {

void AndroidReview() { engine::Native::Call(engine::Native::kReview, "Review"); }

void GotoComment(std::string_view /*appId*/) { AndroidReview(); }

void RequestAppTracking() {}

}  // namespace GameUtility::Native
