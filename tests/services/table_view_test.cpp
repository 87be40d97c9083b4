/*
 * Drives a scrolling list that builds cells for the rows in view and reuses them as rows leave.
 * The fixture assembles a scroll view with a hidden cell template, tests hand over items with
 * SetData and move the content, and Live compares the live cells with the items and places they
 * should have. Moving the content takes effect in the view on the next frame, so ScrollTo includes
 * a Step.
 */
#include "services/table_view.h"

#include <gtest/gtest.h>

#include <any>
#include <set>

#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/ui_graphics.h"
#include "tests/runtime/canvas/canvas_fixture.h"

namespace {

using engine::Node;
using engine::Vec2;

// Shows an int item; remembers what it was bound to and how often it was freed.
class NumberCell : public Lumo::TableViewCell {
 public:
  int index = -1;
  int value = -1;
  int binds = 0;
  int resets = 0;
  void SetData(const std::any& data, int i) override {
    index = i;
    // The cast throws unless the item holds exactly an int, which is what Numbers stores.
    value = std::any_cast<int>(data);
    ++binds;
  }
  void ResetStatus() override {
    // The -1 marks a cell as free until SetData gives it a new index; value is left as it was.
    index = -1;
    ++resets;
  }
};
// The registered name is what lets the fixture add this behaviour by text.
ENGINE_REGISTER_BEHAVIOUR(NumberCell, "test.NumberCell");

std::vector<std::any> Numbers(int n, int first = 0) {
  std::vector<std::any> v;
  // For example, Numbers(3, 100) gives 100, 101 and 102.
  for (int i = 0; i < n; ++i) v.emplace_back(first + i);
  return v;
}

// A 400x450 viewport; cells 300x100 with a centred pivot; default paddings and spacing (10).
class TableViewTest : public tessaro::test::CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    Node* scrollNode = Ui("Scroll View", canvasNode, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {400, 450});
    Node* viewport = Ui("Viewport", scrollNode, {0, 0}, {1, 1}, {}, {0, 0});
    viewport->AddBehaviour<engine::RectMask2D>();
    viewport->AddBehaviour<engine::UiImage>();  // takes presses between the cells
    content = Ui("Content", viewport, {0, 1}, {1, 1}, {}, {0, 300}, {0.5f, 1});
    scroll = scrollNode->AddBehaviour<engine::ScrollRect>();
    scroll->SetContent(content);
    scroll->SetViewport(viewport);
    // Without inertia the content stays where a test or a drag leaves it, so positions can be
    // computed exactly.
    scroll->SetInertia(false);
    cell = Ui("Cell", scrollNode, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {300, 100});
    // By registered name, as a template would, so the clones carry them too.
    cell->AddBehaviour("Image");
    cell->AddBehaviour("test.NumberCell");
    // The template itself stays hidden; Live expects the clones in use to be active.
    cell->SetActive(false);
    view = scrollNode->AddBehaviour<Lumo::TableView>();
    view->cellTemplate = cell;
    Step();
  }

  // Live item indexes, each checked against its cell's binding and place.
  std::vector<int> Live() {
    std::vector<int> out;
    for (auto& [index, n] : view->liveCells()) {
      EXPECT_TRUE(n && n->activeSelf()) << "live cell of item " << index;
      auto* c = n->GetBehaviour<NumberCell>();
      EXPECT_EQ(c->index, index);
      // This holds for data that starts at 0, so Live does not suit a list such as Numbers(3,
      // 100).
      EXPECT_EQ(c->value, index);
      int row = index / view->lineCount;
      // The centre of row 0 lies 10 of padding plus half a cell below the top, at -60, and each
      // further row adds 100 of cell and 10 of gap. Row 2 is at -280. The integer division above
      // puts items 0 to 2 in one row when lineCount is 3.
      EXPECT_FLOAT_EQ(n->rect()->anchoredPosition.y, -(50 + 10 + 110.0f * row)) << index;
      out.push_back(index);
    }
    return out;
  }
  // Scrolls the way the scroll view does: the content moves, the view hears of it next frame.
  void ScrollTo(float y) {
    scroll->SetContentPosition({0, y});
    Step();
  }

  Node* content = nullptr;
  Node* cell = nullptr;
  engine::ScrollRect* scroll = nullptr;
  Lumo::TableView* view = nullptr;
};

TEST_F(TableViewTest, FourteenItemsShowOnlyTheRowsInView) {
  view->SetData(Numbers(14));
  EXPECT_FLOAT_EQ(view->contentHeight(), 10 + 14 * 100 + 13 * 10 + 10);
  EXPECT_FLOAT_EQ(content->rect()->sizeDelta.y, 1550);
  EXPECT_EQ(content->rect()->anchorMin.y, 1);
  EXPECT_EQ(content->rect()->pivot.y, 1);
  // Row r covers 10 + 110r to 110 + 110r. Row 4 starts at 450, exactly on the lower edge of the
  // viewport, and still counts as in view.
  EXPECT_EQ(Live(), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(content->childCount(), 5);
}

TEST_F(TableViewTest, ScrollingRecyclesCellsAndNeverMakesMoreThanFit) {
  view->SetData(Numbers(14));
  Node* firstCell = view->liveCells().at(0).get();

  ScrollTo(110);  // one row and one gap
  // The window is now 110 to 560. Row 0 ends at 110 and is dropped, while row 5 starts at 560 and
  // is taken in.
  EXPECT_EQ(Live(), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(view->liveCells().at(5).get(), firstCell) << "item 5 took the cell item 0 left";
  EXPECT_EQ(firstCell->GetBehaviour<NumberCell>()->resets, 1);
  EXPECT_EQ(content->childCount(), 5) << "no cell made for a one-row scroll";

  // Down to the bottom in uneven steps and back up: the cells stay bounded by the viewport.
  std::set<Node*> seen;
  for (float y = 0; y <= 1100; y += 37) {
    ScrollTo(y);
    Live();
    for (auto& [i, n] : view->liveCells()) seen.insert(n.get());
    // Five rows fill the first screen, so the limit of six allows one spare cell.
    EXPECT_LE(content->childCount(), 6) << "at " << y;
  }
  // The steps of 37 end at 1073; the bottom is 1550 of content less 450 of viewport, which is
  // 1100.
  ScrollTo(1100);
  EXPECT_EQ(Live(), (std::vector<int>{10, 11, 12, 13}));
  ScrollTo(0);
  EXPECT_EQ(Live(), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_LE(seen.size(), 6u);
  // Free cells stay under the content as inactive children, so live and free together account for
  // all of them.
  EXPECT_EQ(static_cast<size_t>(content->childCount()),
            view->liveCells().size() + view->freeCellCount());

  // Live cells keep index order among the content's children.
  int last = -1;
  for (Node* n : content->children())
    if (n->activeSelf()) {
      int i = n->GetBehaviour<NumberCell>()->index;
      EXPECT_GT(i, last);
      last = i;
    }
}

TEST_F(TableViewTest, DraggingTheListUpdatesTheCells) {
  view->SetData(Numbers(14));
  Vec2 c = Center(content->parent());
  Press(c);
  // Eight moves of 40 carry the pointer 320 from the press, to the point where it is released.
  for (int i = 1; i <= 8; ++i) Move(c - Vec2{0, 40.0f * i});
  Release(c - Vec2{0, 320});
  Step(3);
  ASSERT_GT(scroll->contentPosition().y, 100) << "the drag moved the list";
  std::vector<int> live = Live();
  ASSERT_FALSE(live.empty());
  // Row 0 ends at 110, so it can be gone only if the content moved at least that far.
  EXPECT_GT(live.front(), 0) << "rows scrolled out at the top were freed";
}

TEST_F(TableViewTest, ThreePerRowSpreadsColumnsAroundTheCentre) {
  view->lineCount = 3;
  view->widthX = 120;
  view->SetData(Numbers(7));
  // Seven items at three per row need three rows, 340 high in all, which is less than the
  // viewport's 450.
  ASSERT_EQ(view->liveCells().size(), 7u);  // three rows fit
  EXPECT_FLOAT_EQ(view->contentHeight(), 10 + 3 * 100 + 2 * 10 + 10);
  // Columns are widthX apart with the middle one at 0. The last row holds one item, which takes
  // the left column and is not centred.
  const float xs[] = {-120, 0, 120};
  for (int i = 0; i < 7; ++i) {
    Node* n = view->liveCells().at(i).get();
    EXPECT_FLOAT_EQ(n->rect()->anchoredPosition.x, xs[i % 3]) << i;
  }
  Live();
}

TEST_F(TableViewTest, EmptyListAndNewDataStartAgain) {
  view->SetData(Numbers(14));
  view->SetData({});
  // The old cells leave the content by the next frame, so the child count is read after it.
  Step();
  EXPECT_TRUE(view->liveCells().empty());
  // No rows means a gap count of -1, so the height is 10 rather than the 20 of both paddings.
  EXPECT_FLOAT_EQ(view->contentHeight(), 10 - 10 + 10);
  EXPECT_EQ(content->childCount(), 0) << "the old cells were destroyed";

  view->SetData(Numbers(3, 100));
  ASSERT_EQ(view->liveCells().size(), 3u);
  EXPECT_EQ(view->liveCells().at(2)->GetBehaviour<NumberCell>()->value, 102);
}

TEST_F(TableViewTest, RefreshRebindsOnlyLiveCells) {
  view->SetData(Numbers(14));
  ScrollTo(110);
  std::vector<int> binds;
  // A recycled cell has been bound more often than one still showing its first item, so the counts
  // are compared cell by cell and not with one fixed number.
  for (auto& [i, n] : view->liveCells()) binds.push_back(n->GetBehaviour<NumberCell>()->binds);
  view->Refresh();
  int k = 0;
  for (auto& [i, n] : view->liveCells())
    EXPECT_EQ(n->GetBehaviour<NumberCell>()->binds, binds[k++] + 1) << i;
  for (Node* n : content->children()) {
    if (!n->activeSelf()) {
      // A refresh that bound a free cell would have replaced its -1 with an item index.
      EXPECT_EQ(n->GetBehaviour<NumberCell>()->index, -1);
    }
  }
}

TEST_F(TableViewTest, CellsCanLockTheListScrolling) {
  view->SetData(Numbers(14));
  auto* c = view->liveCells().at(0)->GetBehaviour<NumberCell>();
  // The cell reaches the list's ScrollRect, and locking stops both axes.
  c->SetListViewStatus(false);
  EXPECT_FALSE(scroll->vertical());
  EXPECT_FALSE(scroll->horizontal());
  c->SetListViewStatus(true);
  EXPECT_TRUE(scroll->vertical());
}

}  // namespace
