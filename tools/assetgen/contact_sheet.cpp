/*
 * Renders the catalogue pieces, finds pairs that are hard to tell apart when small, and lays
 * everything out on one labelled sheet. Cells, entries and pair indices share the catalogue order,
 * so the vectors passed between these functions must not be reordered or filtered separately.
 */
#include "tools/assetgen/contact_sheet.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "tools/assetgen/draw2d.h"
#include "tools/assetgen/fonts.h"
#include "tools/assetgen/piece.h"
#include "tools/assetgen/raster.h"
#include "tools/assetgen/work_queue.h"

namespace assetgen {

std::vector<Image> RenderCatalogue(const std::vector<CatalogueEntry>& entries, int threads) {
  // Sized before the jobs start: each job writes only its own element, so the vector is never
  // resized and needs no lock.
  std::vector<Image> cells(entries.size());
  std::vector<Job> jobs;
  for (size_t i = 0; i < entries.size(); ++i)
    jobs.push_back([&, i](const Fonts& fonts) {
      Piece p = BuildPiece(entries[i], fonts);
      cells[i] = RenderPiece(p.mesh, p.texture, kSheetCell);
    });
  auto errors = RunJobs(jobs, threads);
  // One failed piece fails the whole call, and only the first error is reported.
  if (!errors.empty()) throw std::runtime_error(errors.front());
  return cells;
}

namespace {
Image Fingerprint(const Image& cell) {
  // Flattening onto white first lets the distance compare plain colours and leave alpha out.
  Image onWhite(cell.width, cell.height, {255, 255, 255, 255});
  Blit(onWhite, cell, 0, 0);
  return Resample(Resample(onWhite, kTrayPixels, kTrayPixels), 12, 12);
}

double FingerprintDistance(const Image& a, const Image& b) {
  double d = 0;
  for (size_t k = 0; k < a.px.size(); ++k)
    d += std::abs(a.px[k].r - b.px[k].r) + std::abs(a.px[k].g - b.px[k].g) +
         std::abs(a.px[k].b - b.px[k].b);
  return d / double(a.px.size() * 3);
}
}  // namespace

double TrayDistance(const Image& a, const Image& b) {
  return FingerprintDistance(Fingerprint(a), Fingerprint(b));
}

std::vector<ClosePair> ClosePairs(const std::vector<Image>& cells, double limit) {
  std::vector<Image> prints;
  // Each print is made once per cell, not again for every pair.
  for (const Image& c : cells) prints.push_back(Fingerprint(c));
  std::vector<ClosePair> out;
  for (size_t i = 0; i < prints.size(); ++i)
    for (size_t j = i + 1; j < prints.size(); ++j) {
      double d = FingerprintDistance(prints[i], prints[j]);
      if (d < limit) out.push_back({i, j, d});
    }
  std::sort(out.begin(), out.end(),
            [](const ClosePair& x, const ClosePair& y) { return x.distance < y.distance; });
  return out;
}

Image ContactSheet(const std::vector<CatalogueEntry>& entries, const std::vector<Image>& cells,
                   const std::vector<ClosePair>& marked) {
  const int label = 24, pad = 6;
  int cw = kSheetCell + pad * 2, ch = kSheetCell + label + pad * 2;
  // Rounds up: 17 cells give (17 + 15) / 16 = 2 rows.
  int rows = int((cells.size() + kSheetColumns - 1) / kSheetColumns);
  Image sheet(cw * kSheetColumns, ch * rows, Hex(0xEEF1F5));
  Canvas canvas(sheet);
  Fonts fonts;
  for (size_t i = 0; i < cells.size(); ++i) {
    int x = int(i % kSheetColumns) * cw, y = int(i / kSheetColumns) * ch;
    canvas.SetClip(x, y, x + cw, y + ch);
    canvas.Fill(RoundRect(x + 2.f, y + 2.f, x + cw - 2.f, y + ch - 2.f, 8), Hex(0xFFFFFF));
    Blit(sheet, cells[i], x + pad, y + pad);
    std::string text = std::to_string(entries[i].index) + " " + entries[i].name;
    // Long names shrink the label one size at a time down to 9, which is used even if the text is
    // still too wide.
    int size = 15;
    while (size > 9 && fonts.MeasureText(text, size) > cw - 8) --size;
    int w = fonts.MeasureText(text, size);
    fonts.DrawText(sheet, x + (cw - w) / 2, y + pad + kSheetCell + 17, text, size, Hex(0x333333));
  }
  // Marks are drawn after all cells, otherwise the white cell backgrounds would cover them. Both
  // cells of a pair are marked, each with the other's index.
  for (const ClosePair& pair : marked)
    for (auto [cell, partner] : {std::pair{pair.a, pair.b}, std::pair{pair.b, pair.a}}) {
      if (cell >= cells.size() || partner >= entries.size()) continue;
      int x = int(cell % kSheetColumns) * cw, y = int(cell / kSheetColumns) * ch;
      canvas.SetClip(x, y, x + cw, y + ch);
      // Cutting the inset 5 shape out of the inset 1 shape leaves a frame 4 pixels wide.
      canvas.Fill(Subtract(RoundRect(x + 1.f, y + 1.f, x + cw - 1.f, y + ch - 1.f, 8),
                           RoundRect(x + 5.f, y + 5.f, x + cw - 5.f, y + ch - 5.f, 6)),
                  Hex(0xE53935));
      fonts.DrawText(sheet, x + 8, y + 20, "~" + std::to_string(entries[partner].index), 14,
                     Hex(0xE53935));
    }
  return sheet;
}

}  // namespace assetgen
