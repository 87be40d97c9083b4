// services/table_view.h: a vertical list over a scroll view that keeps live cells only for the
// rows in or near the viewport, and reuses the cells of rows that scroll out for rows that
// scroll in.
//
//   view->cellTemplate = cellNode;            // a UI node carrying a TableViewCell (or derived)
//   view->SetData({std::any(1), std::any(2)});
//
// Rules:
// - The view sits on the node with the scroll view; rows hold `lineCount` cells side by side.
// - Which items are live follows from the scroll position alone: after SetData and on every
//   change of the scroll position the view frees the cells of rows that left (ResetStatus) and
//   binds free or new cells to rows that came in (SetData(item, index)).
// - Cells leaving at one edge are freed before the rows entering at the other edge take a cell,
//   so a scroll by one row rebinds one row of cells and makes none.
// - Live cells are kept in index order among their siblings (higher indexes drawn later).
// - Expects `lineCount` >= 1 and a cell template with a TableViewCell; main thread only.
#pragma once

#include <any>
#include <map>
#include <vector>

#include "engine/behaviour.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/ui_widgets.h"

namespace Lumo {

class TableView;

class TableViewCell : public engine::Behaviour {
 public:
  // When the cell is freed.
  virtual void ResetStatus() {}
  // When the cell is bound to item `_index`.
  virtual void SetData(const std::any& _data, int /*_index*/) { SetData(_data); }
  virtual void SetData(const std::any& /*_data*/) {}

  // Locks or unlocks the list's scrolling (a cell handling a gesture of its own).
  void SetListViewStatus(bool _canMove);
};

class TableView : public engine::Behaviour {
 public:
  std::vector<std::any> baseDatas;
  engine::Ref<engine::Node> cellTemplate;
  int lineCount = 1;
  int cellCount = 0;
  float paddingUp = 10;
  float paddingDowm = 10;
  float spacingY = 10;
  float widthX = 100;
  float viewportOffsetUp = 10;
  float viewportOffsetDowm = 10;

  void SetData(const std::vector<std::any>& itemDatas);
  void InitData(std::vector<std::any> itemDatas);
  // Binds every live cell again to its item (after items changed in place).
  void Refresh();
  void SetStatus(bool canMove);
  // true: destroys every cell and forgets the shown rows; false: only switches live cells off.
  void Clear(bool _destrory);
  void FixViewportOffset();
  void FixPadding() {}
  void FixSpacingX() {}
  void OnScrollValueChanged(engine::Vec2 delta);

  // Live cells by item index.
  const std::map<int, engine::Ref<engine::Node>>& liveCells() const { return cellRTDict; }
  // Free cells, switched off, waiting for reuse.
  size_t freeCellCount() const { return unUseCellRTStack.size(); }
  float contentHeight() const { return contentWidth; }
  engine::ScrollRect* scroll() const { return scrollRect.get(); }

  void Reflect(engine::Fields& f) override;
  void OnDestroy() override;

 private:
  int Rows() const;
  float CellHeight() const;
  void FixContentSize();
  void UpdateCells();
  engine::Node* TakeCell();
  engine::Vec2 CellPosition(int index) const;

  engine::Ref<engine::ScrollRect> scrollRect;
  engine::Ref<engine::Node> contentRT, viewportRT;
  float contentWidth = 0;
  float pivotOffsetY = 0;
  std::map<int, engine::Ref<engine::Node>> cellRTDict;
  std::vector<engine::Ref<engine::Node>> unUseCellRTStack;
  std::vector<std::pair<int, engine::Ref<engine::Node>>> cellRTListForSort;
  std::vector<int> oldIndexes, newIndexes, appearIndexes, disAppearIndexes;
  int scrollListener = 0;
};

}  // namespace Lumo
