// platform/ad_reports.h: what the ad wrappers ask of the rest of the game: the advert mute of
// the audio manager and the analytics events.
#pragma once

#include <string>

namespace jh_ads {

// One advert mute more or less (the audio manager silences music and effects while any is held).
void PushMute();
void PopMute();

void Report(const std::string& event);
void Report(const std::string& event, const std::string& param, const std::string& value);

// "True" or "False", as the log lines write flags.
inline const char* Flag(bool b) { return b ? "True" : "False"; }

}  // namespace jh_ads
