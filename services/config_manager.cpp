/*
 * Fetches configuration text through the assets manager or the engine's resources and cuts
 * comma-separated tables into rows. The reading methods hand on plain text without parsing it; a
 * caller then passes it to ParseConfig for maps of strings, or to the header's typed parser, which
 * shares the splitters and cell conversions defined here. A text that cannot be read arrives as an
 * empty string, which both parsers refuse with CsvTableError because it has no header line.
 */
#include "services/config_manager.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/log.h"
#include "engine/scene.h"
#include "services/assets_manager.h"

namespace Lumo {

namespace csv {

// The returned views point into `text`, so its characters must outlive them. Empty lines are kept
// for the parsers to skip, which keeps an index in step with the line's place in the file:
// "a\r\n\nb" gives "a", "" and "b".
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // Text after the last line end still counts as a line, while a line end at the very end adds no
  // empty one.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The result has at least one cell, which lets ParseConfig look at cells[0] unchecked: an empty
// line gives one empty cell, and "a," gives "a" and "".
std::vector<std::string> SplitCells(std::string_view line) {
  std::vector<std::string> cells;
  size_t start = 0;
  for (;;) {
    size_t comma = line.find(',', start);
    cells.emplace_back(line.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (comma == std::string_view::npos) return cells;
    start = comma + 1;
  }
}

namespace {
std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}
[[noreturn]] void Bad(std::string_view cell, const char* what) {
  throw CsvTableError("\"" + std::string(cell) + "\" is not " + what);
}
}  // namespace

int64_t ToInteger(std::string_view cell, int64_t min, int64_t max) {
  std::string_view s = TrimSpaces(cell);
  // std::from_chars accepts a minus sign but no plus, so a leading plus is dropped first.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  int64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Requiring `end` to reach the last character refuses "1.5" and "12a", which std::from_chars
  // alone would read as 1 and 12.
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) Bad(cell, "a whole number");
  if (v < min || v > max) Bad(cell, "a whole number in range");
  return v;
}

double ToDecimal(std::string_view cell) {
  std::string_view s = TrimSpaces(cell);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // std::from_chars also understands "inf" and "nan"; the isfinite test turns them away.
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v))
    Bad(cell, "a number");
  return v;
}

bool ToBool(std::string_view cell) {
  std::string s(TrimSpaces(cell));
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  if (s == "true") return true;
  if (s == "false") return false;
  Bad(cell, "true or false");
}

}  // namespace csv

ConfigManager& ConfigManager::Instance() {
  static ConfigManager instance;
  return instance;
}

namespace {
IAssetsManager::BundleCallback TextOf(std::string path, IConfigManager::TextCallback callback) {
  // The closure owns its copy of the path because the load may finish after the caller's view is
  // gone. A missing bundle or asset still answers, with an empty string, so a callback cannot tell
  // it from an empty file.
  return [path = std::move(path), callback = std::move(callback)](const engine::AssetBundlePtr& b) {
    if (!callback) return;
    engine::TextAssetPtr t = b ? b->LoadText("Assets/" + path) : nullptr;
    callback(t ? t->text() : std::string());
  };
}
}  // namespace

void ConfigManager::Read(std::string_view _path, TextCallback _callback) {
  AssetsManager::Instance().LoadAsync(_path, TextOf(std::string(_path), std::move(_callback)),
                                      true);
}

void ConfigManager::ReadCache(std::string_view _path, TextCallback _callback) {
  AssetsManager::Instance().LoadCacheAsync(_path, TextOf(std::string(_path), std::move(_callback)),
                                           true);
}

std::string ConfigManager::ReadConfigByAB(std::string_view _abPath, std::string_view _path) {
  engine::TextAssetPtr t = AssetsManager::Instance().GetTextAsset(_abPath, _path);
  if (!t || t->text().empty()) {
    engine::Log::Warning("file not exit or empty:" + std::string(_path));
    return {};
  }
  return t->text();
}

std::string ConfigManager::ReadConfigByAB(std::string_view _path) {
  engine::Asset first = AssetsManager::Instance().GetSingleAssets(_path);
  engine::TextAssetPtr t = first.text();
  return t ? t->text() : std::string();
}

std::string ConfigManager::ReadJsonFile(std::string_view _path) {
  // Text assets of the resources are ".json" or ".txt" files named without their extension.
  std::optional<std::string> text;
  // The first name that loads wins, even if its content is empty: an empty ".json" file keeps the
  // ".txt" one from being tried.
  for (const char* ext : {".json", ".txt", ""})
    if ((text = engine::Resources::LoadBytes(std::string(_path) + ext))) break;
  if (!text) engine::Log::Error("not found json file:" + std::string(_path));
  if (!text || text->empty()) {
    engine::Log::Warning("file not exit or empty");
    return {};
  }
  return *text;
}

std::vector<std::map<std::string, std::string>> ConfigManager::ParseConfig(
    std::string_view _content) {
  std::vector<std::string_view> lines = csv::SplitLines(_content);
  if (lines.empty()) throw CsvTableError("the table has no header line");
  std::vector<std::string> titles = csv::SplitCells(lines[0]);
  std::vector<std::map<std::string, std::string>> rows;
  for (size_t l = 1; l < lines.size(); ++l) {
    if (lines[l].empty()) continue;
    std::vector<std::string> cells = csv::SplitCells(lines[l]);
    if (cells[0].empty()) continue;
    std::map<std::string, std::string> row;
    // A row shorter than the header lacks the remaining titles as keys instead of holding them
    // empty: "7,Ann" under "id,name,hp" gives a map without "hp", so look keys up before use.
    for (size_t i = 0; i < cells.size(); ++i) {
      if (i >= titles.size()) {
        engine::Log::Warning("The table format error");
        continue;
      }
      if (!row.emplace(titles[i], cells[i]).second)
        throw CsvTableError("the title \"" + titles[i] + "\" occurs twice");
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace Lumo
