/*
 * Produces the text of the config tables, normalising existing ones and building the catalogue's
 * from its entries.
 */
#include "tools/assetgen/config_tables.h"

namespace assetgen {

std::string CleanTable(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
      continue;
    }
    out += '\n';
    // A CRLF pair counts as one line end: "a\r\nb\rc" becomes "a\nb\nc".
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return out;
}

std::string CatalogueTable(const std::vector<CatalogueEntry>& entries) {
  std::string out = "index,name,category\n";
  for (const CatalogueEntry& e : entries)
    out += std::to_string(e.index) + "," + e.name + "," + e.category + "\n";
  return out;
}

}  // namespace assetgen
