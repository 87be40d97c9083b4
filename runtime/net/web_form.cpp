/*
 * Collects form fields in the order they are added, repeated names included, and joins them
 * percent-encoded as name=value pairs with & between them.
 */
#include "engine/web.h"

namespace engine {

namespace {
void PercentEncode(std::string& out, const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  // Unsigned, so that bytes above 127 give table indices from 0 to 15: byte 0xC3 becomes %C3. A
  // space becomes %20, not +.
  for (unsigned char c : text) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      out += char(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
}
}  // namespace

void WebForm::AddField(std::string name, std::string value) {
  fields_.emplace_back(std::move(name), std::move(value));
}

void WebForm::AddField(std::string name, int64_t value) {
  fields_.emplace_back(std::move(name), std::to_string(value));
}

std::string WebForm::Encode() const {
  std::string out;
  for (const auto& [name, value] : fields_) {
    if (!out.empty()) out += '&';
    PercentEncode(out, name);
    out += '=';
    PercentEncode(out, value);
  }
  return out;
}

}  // namespace engine
