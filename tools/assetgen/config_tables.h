// tools/assetgen/config_tables.h: the tables of the "config" bundle.
//
// - Every ".csv" below assets/config is written as the game reads tables: UTF-8 without a
//   byte-order mark, lines ending in "\n" (a table saved by a spreadsheet with a mark and CRLF
//   would otherwise give its first title a hidden mark).
// - "Assets/Config/Catalogue.csv" is made from the board catalogue: index,name,category.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/assetgen/catalogue.h"

namespace assetgen {

// The table text without a leading byte-order mark and with "\n" line ends.
std::string CleanTable(std::string_view text);
// The catalogue table of the config bundle.
std::string CatalogueTable(const std::vector<CatalogueEntry>& entries);

}  // namespace assetgen
