/*
 * Shows a long list with few nodes by giving cells only to the item indexes near the viewport.
 * SetData destroys the old cells, then InitData finds the scroll parts, sizes the content, fills
 * the first rows and hooks the scroll listener. From then on each scroll change runs UpdateCells,
 * which compares the new index range with the last one, parks cells that left and binds cells for
 * those that came in. cellRTDict holds live cells, unUseCellRTStack parked ones, and oldIndexes
 * must stay in step with them.
 */
#include "services/table_view.h"

#include <algorithm>
#include <cmath>

#include "engine/canvas.h"
#include "engine/fields.h"
#include "engine/rect_transform.h"
#include "engine/registry.h"
#include "engine/scene.h"

ENGINE_REGISTER_BEHAVIOUR(Lumo::TableView, "Lumo.TableView");
ENGINE_REGISTER_BEHAVIOUR(Lumo::TableViewCell, "Lumo.TableViewCell");

namespace Lumo {

void TableViewCell::SetListViewStatus(bool _canMove) {
  // Stops at the nearest scroll view above the cell even when it has no TableView, so an outer
  // list is never locked by mistake.
  for (engine::Node* n = node() ? node()->parent() : nullptr; n; n = n->parent())
    if (n->GetBehaviour<engine::ScrollRect>()) {
      if (auto* view = n->GetBehaviour<TableView>()) view->SetStatus(_canMove);
      return;
    }
}

void TableView::Reflect(engine::Fields& f) {
  f("cellTemplate", cellTemplate);
  f("lineCount", lineCount);
  f("paddingUp", paddingUp);
  f("paddingDowm", paddingDowm);
  f("spacingY", spacingY);
  f("widthX", widthX);
}

void TableView::OnDestroy() {
  // The listener captures this view, so it must not outlive it on the scroll view.
  if (scrollRect && scrollListener) scrollRect->onValueChanged.Remove(scrollListener);
  scrollListener = 0;
}

void TableView::SetData(const std::vector<std::any>& itemDatas) {
  Clear(true);
  InitData(std::vector<std::any>(itemDatas));
}

void TableView::InitData(std::vector<std::any> itemDatas) {
  baseDatas = std::move(itemDatas);
  cellCount = static_cast<int>(baseDatas.size());
  scrollRect = node()->GetBehaviour<engine::ScrollRect>();
  if (!scrollRect) return;
  scrollRect->SetDirections(false, true);
  // Only the bookkeeping is dropped here; the nodes themselves are destroyed by Clear(true), which
  // SetData runs first.
  cellRTDict.clear();
  unUseCellRTStack.clear();
  cellRTListForSort.clear();
  oldIndexes.clear();
  newIndexes.clear();
  appearIndexes.clear();
  disAppearIndexes.clear();

  contentRT = scrollRect->content();
  viewportRT = scrollRect->viewport();
  if (!contentRT || !viewportRT) return;
  engine::RectTransform& content = contentRT->EnsureRect();
  // Anchors and pivot go to the top edge because the row arithmetic measures scroll offset and
  // cell positions downward from there.
  content.SetAnchors({content.anchorMin.x, 1}, {content.anchorMax.x, 1});
  content.SetPivot({content.pivot.x, 1});
  engine::ui::ForceLayout();  // the viewport's height is read below

  pivotOffsetY =
      cellTemplate && cellTemplate->rect() ? cellTemplate->rect()->pivot.y * CellHeight() : 0;
  FixViewportOffset();
  FixContentSize();
  UpdateCells();
  // Added once, so setting data again does not make every scroll run UpdateCells twice.
  if (!scrollListener)
    scrollListener =
        scrollRect->onValueChanged.Add([this](engine::Vec2 delta) { OnScrollValueChanged(delta); });
}

void TableView::Refresh() {
  // baseDatas is public and may have shrunk since the last layout, so live indexes past its end
  // are skipped.
  for (auto& [index, cell] : cellRTDict)
    if (cell && index < static_cast<int>(baseDatas.size()))
      if (auto* c = cell->GetBehaviour<TableViewCell>()) c->SetData(baseDatas[index], index);
}

void TableView::SetStatus(bool canMove) {
  if (scrollRect) scrollRect->SetDirections(scrollRect->horizontal(), canMove);
}

void TableView::Clear(bool _destrory) {
  if (!_destrory) {
    for (auto& [index, cell] : cellRTDict)
      if (cell) cell->SetActive(false);
    return;
  }
  for (auto& [index, cell] : cellRTDict)
    if (cell) engine::Destroy(cell.get());
  for (auto& cell : unUseCellRTStack)
    if (cell) engine::Destroy(cell.get());
  cellRTDict.clear();
  unUseCellRTStack.clear();
  oldIndexes.clear();
  newIndexes.clear();
  appearIndexes.clear();
  disAppearIndexes.clear();
}

void TableView::FixViewportOffset() {
  viewportOffsetUp = spacingY;
  viewportOffsetDowm = spacingY;
}

void TableView::OnScrollValueChanged(engine::Vec2) { UpdateCells(); }

int TableView::Rows() const {
  // A partly filled last row counts as a full one: 7 items at 3 per line give 3 rows.
  return static_cast<int>(std::ceil(float(cellCount) / float(lineCount)));
}

float TableView::CellHeight() const {
  if (!cellTemplate || !cellTemplate->rect()) return 0;
  const engine::RectTransform& r = *cellTemplate->rect();
  // Falls back to the size delta while the template's rect has no height.
  return r.rect.height > 0 ? r.rect.height : r.sizeDelta.y;
}

void TableView::FixContentSize() {
  const int rows = Rows();
  // Despite its name this is the content's height. Five rows of 100 with paddings and spacing of
  // 10 give 10 + 500 + 40 + 10 = 560.
  contentWidth = paddingUp + CellHeight() * float(rows) + spacingY * float(rows - 1) + paddingDowm;
  engine::RectTransform& content = contentRT->EnsureRect();
  content.SetSizeDelta({content.sizeDelta.x, contentWidth});
}

void TableView::UpdateCells() {
  if (!scrollRect || !contentRT || !viewportRT || !viewportRT->rect() || lineCount < 1) return;
  const float h = CellHeight();
  const int rows = Rows();
  const float y = scrollRect->contentPosition().y;
  const float viewHeight = viewportRT->rect()->rect.height;

  // Counts the rows fully above the view. With cells of 100, paddings, spacing and offsets of 10,
  // and y at 250, (250 + 10 + 10 - 10) / 110 floors to 2, so rows 0 and 1 are skipped.
  int d = 0;
  if (y + viewportOffsetUp > 0)
    d = static_cast<int>(
        std::floor((y + viewportOffsetUp + paddingUp - spacingY) / (h + spacingY)));
  d = std::clamp(d, 0, rows);
  // What remains of the content below the view. Continuing with ten rows (height 1110) and a view
  // of 300, c is 550 and g is 550 / 110 = 5, so rows 2 to 4 are live.
  const float c = contentWidth - y - (viewHeight + viewportOffsetDowm);
  int g = 0;
  if (c > 0) g = static_cast<int>(std::floor((c - paddingDowm + spacingY) / (h + spacingY)));
  g = std::clamp(g, 0, rows);

  newIndexes.clear();
  // cellCount trims the empty places of a partial last row, and the size of baseDatas guards the
  // indexing below.
  const int last = std::min({(rows - g) * lineCount, cellCount, int(baseDatas.size())});
  for (int i = d * lineCount; i < last; ++i) newIndexes.push_back(i);

  appearIndexes.clear();
  disAppearIndexes.clear();
  for (int i : newIndexes)
    if (std::find(oldIndexes.begin(), oldIndexes.end(), i) == oldIndexes.end())
      appearIndexes.push_back(i);
  for (int i : oldIndexes)
    if (std::find(newIndexes.begin(), newIndexes.end(), i) == newIndexes.end())
      disAppearIndexes.push_back(i);
  oldIndexes = newIndexes;

  for (int i : disAppearIndexes) {
    auto it = cellRTDict.find(i);
    if (it == cellRTDict.end()) continue;
    // Copied before the erase, which destroys the map's own handle.
    engine::Ref<engine::Node> cell = it->second;
    cellRTDict.erase(it);
    if (!cell) continue;
    cell->SetActive(false);
    if (auto* behaviour = cell->GetBehaviour<TableViewCell>()) behaviour->ResetStatus();
    unUseCellRTStack.push_back(cell);
  }

  for (int i : appearIndexes) {
    engine::Node* cell = TakeCell();
    if (!cell) return;
    cellRTDict[i] = cell;
    cell->EnsureRect().SetAnchoredPosition(CellPosition(i));
    if (auto* behaviour = cell->GetBehaviour<TableViewCell>()) behaviour->SetData(baseDatas[i], i);
  }

  // When cells only left, the remaining ones are still in order.
  if (appearIndexes.empty()) return;
  cellRTListForSort.assign(cellRTDict.begin(), cellRTDict.end());  // a map walks in index order
  // Moving each cell to the end in ascending index order leaves them all sorted.
  for (auto& [index, cell] : cellRTListForSort)
    if (cell) cell->SetAsLastSibling();
  cellRTListForSort.clear();
}

engine::Node* TableView::TakeCell() {
  while (!unUseCellRTStack.empty()) {
    engine::Ref<engine::Node> cell = unUseCellRTStack.back();
    unUseCellRTStack.pop_back();
    if (!cell) continue;  // destroyed by someone else meanwhile
    cell->SetActive(true);
    return cell.get();
  }
  if (!cellTemplate) return nullptr;
  engine::Json copy = engine::SaveTemplate(cellTemplate.get());
  // Set on the copy, so a template kept switched off still yields visible cells and is itself
  // unchanged.
  copy["active"] = true;
  engine::Node* cell = engine::InstantiateJson(copy, contentRT.get(), "TableView cell");
  if (!cell) return nullptr;
  engine::RectTransform& r = cell->EnsureRect();
  r.SetAnchors({r.anchorMin.x, 1}, {r.anchorMax.x, 1});
  return cell;
}

// Columns are centred on x = 0: with widthX 100, three per line sit at -100, 0 and 100, and two at
// -50 and 50. With a pivot of 0.5, cells of 100 and gaps of 10, row 2 lies at y = -(50 + 10 + 200
// + 20) = -280.
engine::Vec2 TableView::CellPosition(int index) const {
  const int row = index / lineCount, column = index % lineCount;
  const float x = std::trunc(widthX * (float(column) - float(lineCount) * 0.5f + 0.5f));
  const float h = CellHeight();
  const float y = -(pivotOffsetY + paddingUp + h * float(row) + spacingY * float(row));
  return {x, y};
}

}  // namespace Lumo
