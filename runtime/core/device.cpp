/*
 * Answers questions about the machine from POSIX calls, environment variables and one stored file.
 * The locale answers build on each other: LocaleName feeds the language code and region, and
 * systemLanguage combines those two. They read the environment again on each call, while the
 * device identifier is kept for the life of the process once known.
 */
#include "engine/device.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <unistd.h>

#include <cstdlib>
#include <random>

#include "engine/paths.h"

namespace engine {

namespace {
// The locale's "ll_RR" part of LC_ALL, LC_MESSAGES or LANG ("zh_CN.UTF-8" -> "zh_CN").
std::string LocaleName() {
  // The first variable that names a real locale wins; "C" and "POSIX" say nothing about a language
  // and are passed over.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v && std::string_view(v) != "C" && std::string_view(v) != "POSIX") {
      std::string s(v);
      size_t cut = s.find_first_of(".@");
      return cut == std::string::npos ? s : s.substr(0, cut);
    }
  }
  return "en_US";
}
}  // namespace

// Looks in memory, then in the stored file, and only then makes a new identifier and queues it for
// writing.
std::string Device::uniqueIdentifier() {
  static std::string id;
  if (!id.empty()) return id;
  std::string path = Paths::persistentDataPath() + "/device_id";
  // Only a file of exactly 32 bytes is accepted; an extra trailing newline would make it 33 and
  // lead to a new identifier.
  if (auto stored = files::ReadAll(path); stored && stored->size() == 32) {
    id = *stored;
    return id;
  }
  std::random_device rd;
  // Joins two 32-bit draws into one 64-bit seed.
  std::mt19937_64 gen((uint64_t(rd()) << 32) ^ rd());
  static const char* hex = "0123456789abcdef";
  std::string made;
  // The low four bits give an index from 0 to 15, one hex digit for each of the 32 places.
  for (int i = 0; i < 32; ++i) made += hex[gen() & 15];
  files::WriteAtomicLater(path, made);  // the id is known now; the disk can take its time
  id = made;
  return id;
}

std::string Device::deviceName() {
  char host[256] = {};
  // The last byte stays zero, so the name is terminated even if gethostname cuts it short.
  if (gethostname(host, sizeof host - 1) != 0 || !*host) return "localhost";
  return host;
}

std::string Device::deviceModel() { return "PC"; }

std::string Device::languageCode() {
  std::string l = LocaleName();
  // Without an underscore find returns npos and substr keeps the whole string, so "th" stays "th".
  return l.substr(0, l.find('_'));
}

std::string Device::region() {
  std::string l = LocaleName();
  size_t u = l.find('_');
  return u == std::string::npos ? std::string{} : l.substr(u + 1);
}

SystemLanguage Device::systemLanguage() {
  std::string code = languageCode();
  std::string reg = region();
  // Chinese is handled before the table because its script depends on the region: "zh_HK" is
  // traditional, while a bare "zh" counts as simplified.
  if (code == "zh")
    return reg == "TW" || reg == "HK" || reg == "MO" ? SystemLanguage::ChineseTraditional
                                                     : SystemLanguage::ChineseSimplified;
  static const std::pair<const char*, SystemLanguage> table[] = {
      {"en", SystemLanguage::English},    {"th", SystemLanguage::Thai},
      {"fr", SystemLanguage::French},     {"de", SystemLanguage::German},
      {"es", SystemLanguage::Spanish},    {"pt", SystemLanguage::Portuguese},
      {"ru", SystemLanguage::Russian},    {"ja", SystemLanguage::Japanese},
      {"ko", SystemLanguage::Korean},     {"vi", SystemLanguage::Vietnamese},
      {"id", SystemLanguage::Indonesian}, {"it", SystemLanguage::Italian},
      {"tr", SystemLanguage::Turkish},    {"ar", SystemLanguage::Arabic},
      {"hi", SystemLanguage::Hindi},
  };
  for (auto& [c, lang] : table)
    if (code == c) return lang;
  // A language outside the table, such as "nl", ends here.
  return SystemLanguage::Unknown;
}

std::string Device::platform() { return "Linux"; }

std::string Device::appVersion() {
#ifdef TESSARO_VERSION
  return TESSARO_VERSION;
#else
  return "0.0.0";
#endif
}

NetworkReachability Device::internetReachability() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
  bool up = false;
  // One running interface other than loopback is enough, wired or wireless; no host is contacted.
  // Entries can come without an address, hence the null check.
  for (ifaddrs* a = list; a; a = a->ifa_next)
    if (a->ifa_addr && (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) &&
        !(a->ifa_flags & IFF_LOOPBACK))
      up = true;
  freeifaddrs(list);
  return up ? NetworkReachability::ViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

std::string ToString(SystemLanguage l) {
  // With no default case, compilers can warn when a new language has no name here.
  switch (l) {
    case SystemLanguage::English:
      return "English";
    case SystemLanguage::ChineseSimplified:
      return "ChineseSimplified";
    case SystemLanguage::ChineseTraditional:
      return "ChineseTraditional";
    case SystemLanguage::Thai:
      return "Thai";
    case SystemLanguage::French:
      return "French";
    case SystemLanguage::German:
      return "German";
    case SystemLanguage::Spanish:
      return "Spanish";
    case SystemLanguage::Portuguese:
      return "Portuguese";
    case SystemLanguage::Russian:
      return "Russian";
    case SystemLanguage::Japanese:
      return "Japanese";
    case SystemLanguage::Korean:
      return "Korean";
    case SystemLanguage::Vietnamese:
      return "Vietnamese";
    case SystemLanguage::Indonesian:
      return "Indonesian";
    case SystemLanguage::Italian:
      return "Italian";
    case SystemLanguage::Turkish:
      return "Turkish";
    case SystemLanguage::Arabic:
      return "Arabic";
    case SystemLanguage::Hindi:
      return "Hindi";
    case SystemLanguage::Unknown:
      break;
  }
  return "Unknown";
}

}  // namespace engine
