// shell/culture.h: how the game formats dates.
//
// Phones set to Thai would otherwise show Buddhist-era years in the game's dates; the game always
// formats with the "en" conventions (Gregorian years, English names), whatever the system locale.
#pragma once

#include <ctime>
#include <string>

namespace Culture {

// Called at start-up: the game's culture becomes the system's language, or "en" when that is
// Thai.
void ApplyThaiFix();
// The culture the game formats with ("en" after the Thai fix, else the system's language code).
const std::string& Current();
// strftime-style formatting of a local time with the "en" conventions.
std::string FormatDate(const std::tm& time, const char* pattern);
std::string FormatDate(std::time_t time, const char* pattern);

}  // namespace Culture
