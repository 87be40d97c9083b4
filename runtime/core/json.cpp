/*
 * Reads a colour from JSON, either as a hex string of 6 or 8 digits or by channel index.
 */
#include "engine/json.h"

#include <cstdlib>
#include <string>

namespace engine {

void from_json(const Json& j, Color& c) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if (!s.empty() && s[0] == '#') s.erase(0, 1);
    if (s.size() != 6 && s.size() != 8) return;
    char* end = nullptr;
    unsigned long v = std::strtoul(s.c_str(), &end, 16);
    // Parsing must reach the end of the string; otherwise c keeps its earlier value.
    if (end != s.c_str() + s.size()) return;
    // Six digits get full alpha: "FF8000" becomes 0xFF8000FF.
    if (s.size() == 6) v = (v << 8) | 0xff;
    c = Color::FromBytes((v >> 24) & 0xff, (v >> 16) & 0xff, (v >> 8) & 0xff, v & 0xff);
    return;
  }
  c = {detail::JsonFloat(j, 0, 1), detail::JsonFloat(j, 1, 1), detail::JsonFloat(j, 2, 1),
       detail::JsonFloat(j, 3, 1)};
}

}  // namespace engine
