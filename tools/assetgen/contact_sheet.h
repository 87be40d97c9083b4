// tools/assetgen/contact_sheet.h: every catalogue piece rendered lit in a labelled grid, for a
// person to review at a glance.
#pragma once

#include <vector>

#include "tools/assetgen/catalogue.h"
#include "tools/assetgen/image.h"

namespace assetgen {

inline constexpr int kSheetCell = 128;
inline constexpr int kSheetColumns = 16;

// One lit rendering per entry, in catalogue order (kSheetCell square, transparent background).
std::vector<Image> RenderCatalogue(const std::vector<CatalogueEntry>& entries, int threads);
Image ContactSheet(const std::vector<CatalogueEntry>& entries, const std::vector<Image>& cells);

}  // namespace assetgen
