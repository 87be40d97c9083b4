// tools/assetgen/languages.h: the language tables of the resources.
//
// assets/languages/<Language>.json (a JSON object of key to text; <Language> as the device names
// it: "English", "ChineseSimplified") becomes Resources/Languages/<Language>/<Language>.json.
// Every table must hold the same keys, each with a text that is not empty, so no label of one
// language falls back to its template text.
#pragma once

#include <string>

namespace assetgen {

// Throws std::runtime_error naming the file and the key on a bad or incomplete table.
void WriteLanguages(const std::string& sourceDir, const std::string& resourcesDir);

}  // namespace assetgen
