/*
 * Turns UTF-8 label text into characters that carry their own colour, size and style. The text is
 * decoded first, so tags are matched on code points; one scan then keeps the open tags as stacks
 * and counters and stamps their current state on each character it emits.
 */
#include "runtime/canvas/rich_text.h"

#include <cstdlib>

namespace rt {

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the length: 0xE2 >> 4 is 14, so three bytes. Zero marks a
    // byte that can't start a character.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    char32_t cp = len == 1 ? c : c & (0x7F >> len);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc >> 6) != 2) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    out.push_back(ok ? cp : 0xFFFD);
    // After a bad sequence it moves on by one byte, so a valid character right behind the bad lead
    // byte isn't swallowed.
    i += ok ? len : 1;
  }
  return out;
}

namespace {

bool ParseHexColor(std::u32string_view v, engine::Color& out) {
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  if (v.empty() || v[0] != '#' || (v.size() != 7 && v.size() != 9)) return false;
  // Alpha starts at 255, for the six-digit form that leaves it out.
  int bytes[4] = {0, 0, 0, 255};
  for (size_t i = 1; i < v.size(); i += 2) {
    int b = 0;
    for (size_t k = i; k < i + 2; ++k) {
      char32_t c = v[k];
      int d = c >= '0' && c <= '9'   ? c - '0'
              : c >= 'a' && c <= 'f' ? c - 'a' + 10
              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                     : -1;
      if (d < 0) return false;
      b = b * 16 + d;
    }
    bytes[(i - 1) / 2] = b;
  }
  out = engine::Color::FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
  return true;
}

bool ParseSize(std::u32string_view v, int& out) {
  // Four digits at most keep n below 10000, so it can't overflow.
  if (v.empty() || v.size() > 4) return false;
  int n = 0;
  for (char32_t c : v) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<int>(c - '0');
  }
  if (n <= 0) return false;
  out = n;
  return true;
}

}  // namespace

std::vector<StyledChar> ParseRichText(std::string_view text, engine::Color color, int size,
                                      int style, bool rich) {
  std::u32string s = DecodeUtf8(text);
  std::vector<StyledChar> out;
  out.reserve(s.size());
  // The bottom entries are the label's own values. Closing tags pop only above them, so back() is
  // valid.
  std::vector<engine::Color> colors{color};
  std::vector<int> sizes{size};
  // Counters rather than flags, so nested bold tags end with the last closing one.
  int bold = 0, italic = 0;
  auto current = [&](char32_t cp) {
    int st = style | (bold ? 1 : 0) | (italic ? 2 : 0);
    return StyledChar{cp, colors.back(), sizes.back(), st};
  };
  for (size_t i = 0; i < s.size(); ++i) {
    if (rich && s[i] == '<') {
      size_t end = s.find('>', i);
      if (end != std::u32string::npos) {
        std::u32string_view tag(s.data() + i + 1, end - i - 1);
        bool taken = true;
        if (tag == U"b") {
          ++bold;
        } else if (tag == U"/b" && bold) {
          --bold;
        } else if (tag == U"i") {
          ++italic;
        } else if (tag == U"/i" && italic) {
          --italic;
        } else if (tag.starts_with(U"color=")) {
          engine::Color c;
          taken = ParseHexColor(tag.substr(6), c);
          // The tag's alpha is multiplied by the label's, so a faded label fades its coloured
          // parts too.
          if (taken) colors.push_back({c.r, c.g, c.b, c.a * color.a});
        } else if (tag == U"/color" && colors.size() > 1) {
          colors.pop_back();
        } else if (tag.starts_with(U"size=")) {
          int n = 0;
          taken = ParseSize(tag.substr(5), n);
          if (taken) sizes.push_back(n);
        } else if (tag == U"/size" && sizes.size() > 1) {
          sizes.pop_back();
        } else {
          taken = false;
        }
        if (taken) {
          i = end;
          continue;
        }
      }
    }
    // A rejected tag gives up just its '<' here and scanning goes on behind it, so in "<x<b>" the
    // inner tag still works.
    out.push_back(current(s[i]));
  }
  return out;
}

}  // namespace rt
