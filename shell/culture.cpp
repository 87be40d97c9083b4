#include "shell/culture.h"

#include <iomanip>
#include <locale>
#include <sstream>

#include "engine/device.h"

namespace Culture {

namespace {
std::string& Name() {
  static std::string name = engine::Device::languageCode();
  return name;
}
}  // namespace

void ApplyThaiFix() {
  Name() = engine::Device::systemLanguage() == engine::SystemLanguage::Thai
               ? std::string("en")
               : engine::Device::languageCode();
}

const std::string& Current() { return Name(); }

std::string FormatDate(const std::tm& time, const char* pattern) {
  // The classic locale is the "en" convention: Gregorian years, English month and day names.
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << std::put_time(&time, pattern);
  return out.str();
}

std::string FormatDate(std::time_t time, const char* pattern) {
  std::tm local{};
  localtime_r(&time, &local);
  return FormatDate(local, pattern);
}

}  // namespace Culture
