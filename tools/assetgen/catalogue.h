// tools/assetgen/catalogue.h: the table of board objects (assets/catalogue.csv).
//
// Lines: index,name,category,source,colour. '#' starts a comment line. Sources:
//   emoji:<hex code point>   a picture from the colour emoji font
//   glyph:<character>        a bold letter or digit from the text font, in `colour`
//   shape:<cube|cylinder|disc|capsule>  a coloured primitive
//   recipe:<name>            a picture drawn by the generator (kinds without an emoji)
#pragma once

#include <string>
#include <vector>

#include "tools/assetgen/image.h"

namespace assetgen {

struct CatalogueEntry {
  int index = 0;
  std::string name;
  std::string category;  // template folder below "Target/"
  std::string kind;      // emoji, glyph, shape or recipe
  std::string value;     // code point (hex), character, shape or recipe name
  Rgba colour{255, 255, 255, 255};
  char32_t codePoint() const;  // emoji and glyph entries
};

// Parses the table; throws std::runtime_error with the line number on a malformed line,
// an unknown source kind, a repeated name or index, or indices that are not 1..N in order.
std::vector<CatalogueEntry> ParseCatalogue(const std::string& text);
std::vector<CatalogueEntry> LoadCatalogue(const std::string& path);

}  // namespace assetgen
