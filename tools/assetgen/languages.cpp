/*
 * Loads and validates each table, gathers the union of their keys, then checks each table against
 * it. A table is written right after its own check, so those earlier in name order may already be
 * on disk when a later one throws.
 */
#include "tools/assetgen/languages.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

#include "tools/assetgen/files.h"

namespace assetgen {

void WriteLanguages(const std::string& sourceDir, const std::string& resourcesDir) {
  std::error_code ec;
  // A missing source folder means no languages, not an error.
  if (!std::filesystem::is_directory(sourceDir, ec)) return;
  std::map<std::string, nlohmann::ordered_json> tables;
  for (const auto& f : std::filesystem::directory_iterator(sourceDir)) {
    if (!f.is_regular_file() || f.path().extension() != ".json") continue;
    const std::string file = f.path().string();
    auto text = ReadFile(file);
    if (!text) throw std::runtime_error("cannot read " + file);
    // With exceptions off, malformed text comes back as discarded, so the error can name the file.
    auto j = nlohmann::ordered_json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) throw std::runtime_error(file + ": not a JSON object");
    for (auto& [key, value] : j.items())
      if (!value.is_string() || value.get_ref<const std::string&>().empty())
        throw std::runtime_error(file + ": \"" + key + "\" has no text");
    tables[f.path().stem().string()] = std::move(j);
  }
  // No language is the reference: a key present in one table alone makes the others fail.
  std::set<std::string> keys;
  for (auto& [name, j] : tables)
    for (auto& [key, value] : j.items()) keys.insert(key);
  for (auto& [name, j] : tables) {
    for (const std::string& key : keys)
      if (!j.contains(key)) throw std::runtime_error(name + ".json lacks \"" + key + "\"");
    WriteFileIfChanged(resourcesDir + "Languages/" + name + "/" + name + ".json", j.dump(1) + "\n");
  }
}

}  // namespace assetgen
