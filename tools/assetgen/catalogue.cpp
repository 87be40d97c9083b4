/*
 * Reads the board catalogue into entries, checking each line as it goes and throwing at the first
 * fault, so a caller gets either the whole table or an exception. LoadCatalogue only fetches the
 * bytes and leaves the rest to ParseCatalogue. The checks there are what later lets codePoint()
 * parse an emoji value as hex.
 */
#include "tools/assetgen/catalogue.h"

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "tools/assetgen/fonts.h"

namespace assetgen {
namespace {

// There is no quoting, so a comma always splits. Empty fields are kept: "a,,b," gives "a", "", "b"
// and "".
std::vector<std::string> SplitCsv(const std::string& line) {
  std::vector<std::string> out(1);
  for (char c : line) {
    if (c == ',')
      out.emplace_back();
    else if (c != '\r')
      out.back() += c;
  }
  return out;
}

[[noreturn]] void Fail(int line, const std::string& what) {
  throw std::runtime_error("catalogue line " + std::to_string(line) + ": " + what);
}

bool ParseHexColour(const std::string& s, Rgba& out) {
  if (s.size() != 7 || s[0] != '#') return false;
  // The digits are checked first because stoul would also accept a sign, leading spaces or "0x".
  for (size_t i = 1; i < 7; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  unsigned v = unsigned(std::stoul(s.substr(1), nullptr, 16));
  out = {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), 255};
  return true;
}

}  // namespace

char32_t CatalogueEntry::codePoint() const {
  if (kind == "emoji") return char32_t(std::stoul(value, nullptr, 16));
  std::u32string s = DecodeUtf8(value);
  return s.empty() ? U'?' : s[0];
}

std::vector<CatalogueEntry> ParseCatalogue(const std::string& text) {
  std::vector<CatalogueEntry> out;
  std::set<std::string> names;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  static const std::set<std::string> kShapes = {"cube", "cylinder", "disc", "capsule"};
  while (std::getline(in, line)) {
    ++lineNo;
    if (line.empty() || line[0] == '#' || line == "\r") continue;
    auto f = SplitCsv(line);
    if (f.size() < 4) Fail(lineNo, "expected index,name,category,source[,colour]");
    CatalogueEntry e;
    try {
      size_t used = 0;
      e.index = std::stoi(f[0], &used);
      // stoi stops at the first non-digit, so "12x" would pass as 12 without comparing the length
      // used.
      if (used != f[0].size()) throw std::invalid_argument("index");
    } catch (const std::exception&) {
      Fail(lineNo, "index is not a number: " + f[0]);
    }
    // Entry i therefore has index i + 1; comment and blank lines do not count.
    if (e.index != int(out.size()) + 1) Fail(lineNo, "index out of order: " + f[0]);
    e.name = f[1];
    e.category = f[2];
    if (e.name.empty() || e.category.empty()) Fail(lineNo, "empty name or category");
    if (!names.insert(e.name).second) Fail(lineNo, "repeated name " + e.name);
    // Only the first colon splits, so "glyph::" has the value ":".
    auto colon = f[3].find(':');
    if (colon == std::string::npos) Fail(lineNo, "source needs kind:value");
    e.kind = f[3].substr(0, colon);
    e.value = f[3].substr(colon + 1);
    if (e.value.empty()) Fail(lineNo, "empty source value");
    if (e.kind == "emoji") {
      for (char c : e.value)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
          Fail(lineNo, "bad code point " + e.value);
    } else if (e.kind == "shape") {
      if (!kShapes.count(e.value)) Fail(lineNo, "unknown shape " + e.value);
    } else if (e.kind != "glyph" && e.kind != "recipe") {
      Fail(lineNo, "unknown source kind " + e.kind);
    }
    // A missing or empty colour keeps the default white.
    if (f.size() > 4 && !f[4].empty() && !ParseHexColour(f[4], e.colour))
      Fail(lineNo, "bad colour " + f[4]);
    out.push_back(std::move(e));
  }
  return out;
}

std::vector<CatalogueEntry> LoadCatalogue(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read catalogue " + path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ParseCatalogue(ss.str());
}

}  // namespace assetgen
