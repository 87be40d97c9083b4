// tools/assetgen/contact_sheet.h: every catalogue piece rendered lit in a labelled grid, for a
// person to review at a glance, with the pairs that look alike at tray size marked in red.
#pragma once

#include <vector>

#include "tools/assetgen/catalogue.h"
#include "tools/assetgen/image.h"

namespace assetgen {

inline constexpr int kSheetCell = 128;
inline constexpr int kSheetColumns = 16;

inline constexpr int kTrayPixels = 47;          // how wide a tray piece is on a phone screen
inline constexpr double kDistinctLimit = 15.0;  // fingerprint distance below which two kinds blur

// One lit rendering per entry, in catalogue order (kSheetCell square, transparent background).
std::vector<Image> RenderCatalogue(const std::vector<CatalogueEntry>& entries, int threads);

// How different two cells look at tray size: each is put on white, shrunk to kTrayPixels and
// then to a 12 x 12 fingerprint; the distance is the mean absolute colour difference (0..255).
double TrayDistance(const Image& a, const Image& b);

struct ClosePair {
  size_t a = 0, b = 0;  // cell indices, a < b
  double distance = 0;
};
// Every pair of cells nearer than `limit`, closest first.
std::vector<ClosePair> ClosePairs(const std::vector<Image>& cells, double limit = kDistinctLimit);

// The labelled grid; the cells of `marked` pairs get a red frame and their partner's index.
Image ContactSheet(const std::vector<CatalogueEntry>& entries, const std::vector<Image>& cells,
                   const std::vector<ClosePair>& marked = {});

}  // namespace assetgen
