#include "tools/assetgen/contact_sheet.h"

#include <algorithm>
#include <stdexcept>

#include "tools/assetgen/draw2d.h"
#include "tools/assetgen/fonts.h"
#include "tools/assetgen/piece.h"
#include "tools/assetgen/raster.h"
#include "tools/assetgen/work_queue.h"

namespace assetgen {

std::vector<Image> RenderCatalogue(const std::vector<CatalogueEntry>& entries, int threads) {
  std::vector<Image> cells(entries.size());
  std::vector<Job> jobs;
  for (size_t i = 0; i < entries.size(); ++i)
    jobs.push_back([&, i](const Fonts& fonts) {
      Piece p = BuildPiece(entries[i], fonts);
      cells[i] = RenderPiece(p.mesh, p.texture, kSheetCell);
    });
  auto errors = RunJobs(jobs, threads);
  if (!errors.empty()) throw std::runtime_error(errors.front());
  return cells;
}

Image ContactSheet(const std::vector<CatalogueEntry>& entries, const std::vector<Image>& cells) {
  const int label = 24, pad = 6;
  int cw = kSheetCell + pad * 2, ch = kSheetCell + label + pad * 2;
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
    int size = 15;
    while (size > 9 && fonts.MeasureText(text, size) > cw - 8) --size;
    int w = fonts.MeasureText(text, size);
    fonts.DrawText(sheet, x + (cw - w) / 2, y + pad + kSheetCell + 17, text, size, Hex(0x333333));
  }
  return sheet;
}

}  // namespace assetgen
