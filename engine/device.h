// engine/device.h: information about the device and the app.
#pragma once

#include <string>

namespace engine {

enum class SystemLanguage {
  Unknown,
  English,
  ChineseSimplified,
  ChineseTraditional,
  Thai,
  French,
  German,
  Spanish,
  Portuguese,
  Russian,
  Japanese,
  Korean,
  Vietnamese,
  Indonesian,
  Italian,
  Turkish,
  Arabic,
  Hindi,
};

enum class NetworkReachability { NotReachable, ViaCarrierDataNetwork, ViaLocalAreaNetwork };

class Device {
 public:
  // A random identifier made on first use and kept in the writable folder ("device_id").
  static std::string uniqueIdentifier();
  static std::string deviceName();  // the host name
  static std::string deviceModel();
  static SystemLanguage systemLanguage();  // from LC_ALL / LC_MESSAGES / LANG
  static std::string languageCode();       // "zh", "en", "th" ...
  static std::string region();             // "CN", "US" ... ("" when the locale names none)
  static std::string platform();           // "Linux"
  static std::string appVersion();         // from the build
  static NetworkReachability internetReachability();
};

std::string ToString(SystemLanguage language);

}  // namespace engine
