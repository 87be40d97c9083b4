/*
 * Builds small node trees under one canvas, steps frames so the layout runs, and compares the
 * resulting rects with numbers worked out by hand. Positions and sizes go in as canvas units with
 * y up, while the screen rects read back are pixels with y down, so at the default screen size
 * most expectations halve a length and flip the vertical. A change to a node is read back only
 * after a further step. A second group of tests watches the canvas system's running layout count
 * to tell which frames did layout work.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "engine/ui_layout.h"
#include "runtime/canvas/canvas_system.h"
#include "tests/runtime/canvas/canvas_fixture.h"

using engine::Node;
using engine::Rect;
using engine::Vec2;

namespace tessaro::test {
namespace {

// Each number may be off by up to 0.51, so a result rounded to a neighbouring half pixel passes
// while one a whole pixel out fails. The text says which case or node failed.
void ExpectRect(const Rect& got, const Rect& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 0.51f) << what;
  EXPECT_NEAR(got.y, want.y, 0.51f) << what;
  EXPECT_NEAR(got.width, want.width, 0.51f) << what;
  EXPECT_NEAR(got.height, want.height, 0.51f) << what;
}

class LayoutTest : public CanvasTest {};

// Screen rects (pixels, top-left origin) at 540x1170: the scaler halves 1080x2340 units.
TEST_F(LayoutTest, AnchorPivotAndStretchCases) {
  // The first five vectors are canvas units or fractions of the parent, and screen is pixels. For
  // the second case the centre lies at 540 + 100 = 640 units across and 1170 - 200 = 970 down;
  // taking off half the size gives 540 and 920, which halve to 270 and 460.
  struct Case {
    const char* name;
    Vec2 anchorMin, anchorMax, pos, size, pivot;
    Rect screen;
  };
  // Where the anchors differ, size is added to the span between them instead of being the size
  // itself. The 40-unit margin is therefore -80: 1080 - 80 = 1000 units, or 500 pixels, starting
  // 20 pixels in.
  const Case cases[] = {
      {"centred",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0, 0},
       {200, 100},
       {0.5f, 0.5f},
       {220, 560, 100, 50}},
      {"centred, moved up and right",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {100, 200},
       {200, 100},
       {0.5f, 0.5f},
       {270, 460, 100, 50}},
      {"bottom-left corner, pivot 0,0",
       {0, 0},
       {0, 0},
       {10, 20},
       {200, 100},
       {0, 0},
       {5, 1110, 100, 50}},
      {"top-right corner, pivot 1,1",
       {1, 1},
       {1, 1},
       {-10, -20},
       {200, 100},
       {1, 1},
       {435, 10, 100, 50}},
      {"top edge, pivot at the top",
       {0.5f, 1},
       {0.5f, 1},
       {0, 0},
       {300, 120},
       {0.5f, 1},
       {195, 0, 150, 60}},
      {"full stretch", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0, 540, 1170}},
      {"stretch with a 40-unit margin",
       {0, 0},
       {1, 1},
       {0, 0},
       {-80, -80},
       {0.5f, 0.5f},
       {20, 20, 500, 1130}},
      {"horizontal stretch along the bottom",
       {0, 0},
       {1, 0},
       {0, 50},
       {-100, 100},
       {0.5f, 0},
       {25, 1095, 490, 50}},
      {"upper half", {0, 0.5f}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0, 540, 585}},
  };
  std::vector<Node*> nodes;
  for (const Case& c : cases)
    nodes.push_back(Ui(c.name, canvasNode, c.anchorMin, c.anchorMax, c.pos, c.size, c.pivot));
  // One step lays out all the cases together, as siblings under a plain canvas do not affect each
  // other's rects.
  Step();
  for (size_t i = 0; i < nodes.size(); ++i) {
    auto r = engine::ui::ScreenRect(*nodes[i]);
    // ScreenRect can come back empty, so this stops the test before the dereference below.
    ASSERT_TRUE(r) << cases[i].name;
    ExpectRect(*r, cases[i].screen, cases[i].name);
  }
}

TEST_F(LayoutTest, NestedRectsFollowTheirParents) {
  Node* panel = Ui("Panel", canvasNode, {0, 0}, {1, 1}, {0, 0}, {-200, -400});  // 880x1940
  // Pinned to the panel's top edge with the pivot on that edge, so its 200 units hang downwards
  // and its width is the panel's own 880.
  Node* header = Ui("Header", panel, {0, 1}, {1, 1}, {0, 0}, {0, 200}, {0.5f, 1});
  // Starts 20 units in from the header's left edge and is centred on its height: 50 + 10 = 60
  // pixels across, and 100 + (100 - 50) / 2 = 125 down.
  Node* icon = Ui("Icon", header, {0, 0.5f}, {0, 0.5f}, {20, 0}, {100, 100}, {0, 0.5f});
  Step();
  ExpectRect(*engine::ui::ScreenRect(*panel), {50, 100, 440, 970}, "panel");
  ExpectRect(*engine::ui::ScreenRect(*header), {50, 100, 440, 100}, "header");
  ExpectRect(*engine::ui::ScreenRect(*icon), {60, 125, 50, 50}, "icon");
  // Local rects are around the pivot.
  ExpectRect(header->rect()->rect, {-440, -200, 880, 200}, "header local");

  // Only the panel is touched, yet the icon two levels down has to move. The panel is now 1080 -
  // 400 = 680 units wide, so its left edge is at 200 units, or 100 pixels, and the icon sits 10
  // further in at 110.
  panel->rect()->SetSizeDelta({-400, -400});  // narrower by 200 units
  Step();
  ExpectRect(*engine::ui::ScreenRect(*icon), {110, 125, 50, 50}, "icon after resize");
}

TEST_F(LayoutTest, ScalerAtScreenSizes) {
  struct Case {
    int w, h;
    float match;
    float scale;
    Vec2 canvasSize;
  };
  // In the landscape cases a match of 0 gives a scale of about 2.167 and a canvas of 1080 by about
  // 498.5 units; a match of 1 gives about 0.4615 and 5070 by 2340.
  const Case cases[] = {
      {540, 1170, 0, 0.5f, {1080, 2340}},
      {1080, 2340, 0, 1, {1080, 2340}},
      {1080, 2340, 1, 1, {1080, 2340}},
      // Landscape: matching the width keeps 1080 units across, matching the height 2340 down.
      {2340, 1080, 0, 2340.0f / 1080, {1080, 1080 * 1080.0f / 2340}},
      {2340, 1080, 1, 1080.0f / 2340, {2340 * 2340.0f / 1080, 2340}},
  };
  // Stretched over its parent with nothing added, so its local rect reports the canvas size in
  // units and its screen rect must cover the whole screen at any scale.
  Node* full = Ui("Full", canvasNode, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  for (const Case& c : cases) {
    // The same canvas is reused from case to case, so the scale also has to be worked out afresh
    // when only the match or only the screen size differs from the case before.
    canvasNode->GetBehaviour<engine::CanvasScaler>()->SetMatchWidthOrHeight(c.match);
    engine().SetScreenSize(c.w, c.h);
    Step();
    std::string what =
        std::to_string(c.w) + "x" + std::to_string(c.h) + " match " + std::to_string(c.match);
    EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f) << what;
    EXPECT_NEAR(full->rect()->rect.width, c.canvasSize.x, 0.05f) << what;
    EXPECT_NEAR(full->rect()->rect.height, c.canvasSize.y, 0.05f) << what;
    ExpectRect(*engine::ui::ScreenRect(*full),
               {0, 0, static_cast<float>(c.w), static_cast<float>(c.h)}, what);
  }
}

// One kind of change to a UI tree, named for the failure message.
struct Change {
  const char* what;
  // The lambdas stored here capture the test's locals by reference, so they may run only while
  // that test is still in scope.
  std::function<void()> apply;
};

TEST_F(LayoutTest, LayoutRunsOnlyWhenSomethingChanged) {
  Node* box = Box("Box", canvasNode, {0, 0}, {100, 100});
  Step();
  // The count is a running total, taken after the first step so that building the tree is not
  // included. Only differences from it mean anything.
  uint64_t layouts = rt::CanvasSystem::Get().layoutCount();
  Step(5);
  EXPECT_EQ(rt::CanvasSystem::Get().layoutCount(), layouts) << "nothing changed";

  // Changes are not undone, so each one starts from the state the earlier ones left. The entries
  // after the box is hidden act on the canvas or the screen, not on the box.
  const Change changes[] = {
      {"rect size",
       [&] {
         box->rect()->SetSizeDelta({120, 100});
       }},
      {"transform scale",
       [&] {
         box->SetLocalScale({2, 2, 2});
       }},
      {"activity", [&] { box->SetActive(false); }},
      {"new child", [&] { Ui("Child", canvasNode); }},
      {"scaler match",
       [&] { canvasNode->GetBehaviour<engine::CanvasScaler>()->SetMatchWidthOrHeight(1); }},
      {"screen size", [&] { engine().SetScreenSize(600, 1200); }},
  };
  for (const Change& c : changes) {
    layouts = rt::CanvasSystem::Get().layoutCount();
    c.apply();
    Step();
    // More than one layout pass for a change is allowed; none at all is the failure.
    EXPECT_GT(rt::CanvasSystem::Get().layoutCount(), layouts) << c.what;
  }
}

// What the canvases show: each drawn item's node and screen bounds, in draw order.
std::string Shown() {
  std::string out;
  char buf[96];
  for (const rt::UiItem& it : rt::CanvasSystem::Get().items()) {
    Rect r = rt::ScreenBounds(it.toScreen, it.rect);
    // Names and order go into the text along with the bounds, so a mere change of draw order makes
    // it differ. Movements that vanish at two decimals do not. Output is cut at the buffer's size,
    // so node names need to stay short.
    std::snprintf(buf, sizeof buf, "%s %.2f %.2f %.2f %.2f; ", it.node->name().c_str(), r.x, r.y,
                  r.width, r.height);
    out += buf;
  }
  return out;
}

// Each kind of change reaches the layout and changes what is shown; a frame after which nothing
// changed, or in which only a 3D node moved, lays nothing out.
TEST_F(LayoutTest, EveryKindOfChangeReachesTheLayout) {
  Node* a = Box("A", canvasNode, {0, 0}, {100, 100});
  Node* b = Box("B", canvasNode, {200, 0}, {100, 100});
  // Has a rect but no image, so moving or hiding it shows up only through C below it.
  Node* holder = Ui("Holder", canvasNode, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 300});
  Node* c = Box("C", holder, {0, 0}, {50, 50});
  Node* bare = Node::Create("Bare", canvasNode);  // no rect yet: what is below it is not shown
  Box("G", bare, {0, 0}, {30, 30});
  // A column whose first entry is an empty gap: hiding the gap moves the row below it.
  Node* column = Ui("Column", canvasNode, {0, 1}, {0, 1}, {100, -100}, {100, 300});
  column->AddBehaviour<engine::VerticalLayoutGroup>();
  Node* gap = Ui("Gap", column, {}, {}, {}, {100, 80});
  Box("Row", column, {0, 0}, {100, 40});
  Node* piece = Node::Create("Piece");  // a 3D object: no rect, not under a canvas
  Node* part = Node::Create("Part", piece);
  Step();
  auto& canvases = rt::CanvasSystem::Get();

  // The order matters: showing B needs it hidden first, C must leave a holder that is already
  // hidden, and B is not used again once destroyed. Each entry must also alter the text from
  // Shown, or the comparison below fails.
  const Change changes[] = {
      {"anchored position",
       [&] {
         a->rect()->SetAnchoredPosition({10, 0});
       }},
      {"size delta",
       [&] {
         a->rect()->SetSizeDelta({120, 100});
       }},
      {"anchors",
       [&] {
         a->rect()->SetAnchors({0, 0}, {0, 0});
       }},
      {"pivot",
       [&] {
         a->rect()->SetPivot({0, 0});
       }},
      {"offsets",
       [&] {
         a->rect()->SetOffsets({0, 0}, {50, 60});
       }},
      {"a field written, then touched",
       [&] {
         // A plain write to the field runs no setter, so Touch has to follow it for the layout to
         // learn of the change.
         a->rect()->sizeDelta = {70, 70};
         a->rect()->Touch();
       }},
      {"local position",
       [&] {
         a->SetLocalPosition({30, 40, 0});
       }},
      {"local scale",
       [&] {
         a->SetLocalScale({2, 2, 2});
       }},
      {"rotation", [&] { b->SetLocalRotation(engine::Quat::Euler(0, 0, 45)); }},
      {"parent moved",
       [&] {
         holder->SetLocalPosition({0, -200, 0});
       }},
      {"sibling order", [&] { b->SetAsFirstSibling(); }},
      {"hidden", [&] { b->SetActive(false); }},
      {"shown", [&] { b->SetActive(true); }},
      {"parent hidden", [&] { holder->SetActive(false); }},
      {"re-parented out of the hidden parent", [&] { c->SetParent(canvasNode, false); }},
      {"new child",
       [&] {
         Box("D", canvasNode, {-200, 0}, {40, 40});
       }},
      {"destroyed", [&] { engine::Destroy(b); }},
      {"new root canvas",
       [&] {
         // Created without a parent, so its canvas is a second root. The last change in the list
         // relies on it, since the first canvas needs another one to be drawn after.
         Node* top = Node::Create("Top");
         top->AddBehaviour<engine::Canvas>();
         Box("E", top, {0, 0}, {10, 10});
       }},
      {"a rect given to the bare parent", [&] { bare->EnsureRect(); }},
      {"an empty gap hidden", [&] { gap->SetActive(false); }},
      {"the root canvas turned",
       [&] { canvasNode->SetLocalRotation(engine::Quat::Euler(0, 0, 30)); }},
      {"a canvas kept across scene loads draws after the scene's",
       [&] { canvasNode->DontDestroyOnLoad(); }},
  };
  for (const Change& ch : changes) {
    // Taken afresh for each change, because the previous one has already altered what is shown.
    const std::string before = Shown();
    const uint64_t layouts = canvases.layoutCount();
    ch.apply();
    Step(2);  // a destroy takes effect at the end of the first frame
    EXPECT_GT(canvases.layoutCount(), layouts) << ch.what;
    EXPECT_NE(Shown(), before) << ch.what;
    // Once laid out, the same state costs nothing.
    const uint64_t settled = canvases.layoutCount();
    Step(3);
    EXPECT_EQ(canvases.layoutCount(), settled) << ch.what << ": unchanged frames";
  }

  const uint64_t layouts = canvases.layoutCount();
  for (int i = 0; i < 5; ++i) {
    piece->SetLocalPosition({float(i), 0, 0});
    part->SetLocalRotation(engine::Quat::Euler(0, float(10 * i), 0));
    Step();
  }
  EXPECT_EQ(canvases.layoutCount(), layouts) << "only a 3D object moved";
}

TEST_F(LayoutTest, MovingAUiNodeByItsTransformMovesItsAnchoredPosition) {
  Node* box = Box("Box", canvasNode, {10, 20}, {100, 100});
  Step();
  engine::Vec3 p = box->localPosition();
  EXPECT_NEAR(p.x, 10, 1e-4f);
  EXPECT_NEAR(p.y, 20, 1e-4f);
  // The transform is written here, not the rect, and the anchored position must follow: 10 + 50 =
  // 60 and 20 - 30 = -10.
  box->SetLocalPosition({p.x + 50, p.y - 30, 0});
  Step();
  EXPECT_NEAR(box->rect()->anchoredPosition.x, 60, 1e-4f);
  EXPECT_NEAR(box->rect()->anchoredPosition.y, -10, 1e-4f);
  // World positions of UI nodes are screen pixels, y up.
  engine::Vec3 w = box->position();
  // The screen's centre is (270, 585), and the offset of (60, -10) units halves to (30, -5)
  // pixels.
  EXPECT_NEAR(w.x, 270 + 30, 0.01f);
  EXPECT_NEAR(w.y, 585 - 5, 0.01f);
  auto corners = engine::ui::WorldCorners(*box);
  ASSERT_TRUE(corners);
  // Corner 0 is the bottom left and corner 2 the top right, each 25 pixels from the centre since
  // 100 units are 50 pixels.
  EXPECT_NEAR((*corners)[0].x, 300 - 25, 0.01f);
  EXPECT_NEAR((*corners)[0].y, 580 - 25, 0.01f);
  EXPECT_NEAR((*corners)[2].x, 300 + 25, 0.01f);
  EXPECT_NEAR((*corners)[2].y, 580 + 25, 0.01f);
  // The screen pixel of the box's centre maps back onto its world position.
  auto onRect = engine::ui::ScreenToWorldInRect(*box, Center(box));
  ASSERT_TRUE(onRect);
  // The two vertical directions differ: the centre is 590 pixels from the top, which has to come
  // back as 1170 - 590 = 580.
  EXPECT_NEAR(onRect->x, w.x, 0.01f);
  EXPECT_NEAR(onRect->y, w.y, 0.01f);
}

TEST_F(LayoutTest, VerticalGroupWithFitterStacksItsChildren) {
  // The height starts at zero and is left to the fitter. With the pivot on the top edge the list
  // grows downwards, so its first item stays put.
  Node* list = Ui("List", canvasNode, {0, 1}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 1});
  auto* group = list->AddBehaviour<engine::VerticalLayoutGroup>();
  group->SetPadding({10, 10, 20, 30});
  group->SetSpacing(5);
  // The group sets the items' widths, 1080 - 10 - 10 = 1060 units or 530 pixels, but leaves them
  // their own heights of 100, 110 and 120.
  group->SetChildControl(true, false);
  group->SetChildForceExpand(true, false);
  list->AddBehaviour<engine::ContentSizeFitter>()->SetFit(
      engine::ContentSizeFitter::Fit::Unconstrained, engine::ContentSizeFitter::Fit::PreferredSize);
  std::vector<Node*> items;
  for (int i = 0; i < 3; ++i)
    items.push_back(Ui("Item" + std::to_string(i), list, {}, {}, {}, {50, 100 + i * 10.0f}));
  Step();
  // 20 + 100 + 5 + 110 + 5 + 120 + 30
  EXPECT_NEAR(list->rect()->rect.height, 390, 0.01f);
  // Kept in canvas units and halved when compared: the items start at 20, 125 and 240 units, which
  // is 10, 62.5 and 120 pixels.
  float top = 20;
  for (int i = 0; i < 3; ++i) {
    auto r = engine::ui::ScreenRect(*items[i]);
    ExpectRect(*r, {5, top * 0.5f, 530, (100 + i * 10.0f) * 0.5f}, "item " + std::to_string(i));
    top += 100 + i * 10.0f + 5;
  }
  // A hidden item gives up its height and one spacing, 110 + 5 = 115, which leaves 275.
  items[1]->SetActive(false);
  Step();
  EXPECT_NEAR(list->rect()->rect.height, 390 - 115, 0.01f);
}

TEST_F(LayoutTest, GridFillsRowsThenColumns) {
  Node* grid = Ui("Grid", canvasNode, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {700, 700});
  auto* g = grid->AddBehaviour<engine::GridLayoutGroup>();
  g->SetCellSize({200, 100});
  g->SetSpacing({10, 20});
  std::vector<Node*> cells;
  for (int i = 0; i < 5; ++i) cells.push_back(Ui("Cell", grid));
  Step();
  // 700 wide fits 3 columns of 200 with 10 between.
  EXPECT_EQ(g->ColumnsFor(700), 3);
  const Rect grid0 = *engine::ui::ScreenRect(*grid);
  for (int i = 0; i < 5; ++i) {
    Rect r = *engine::ui::ScreenRect(*cells[i]);
    // Measured from the grid's own corner. A column step is (200 + 10) / 2 = 105 pixels and a row
    // step (100 + 20) / 2 = 60, so cell 4, in column 1 of row 1, lies at (105, 60).
    EXPECT_NEAR(r.x - grid0.x, (i % 3) * 105.0f, 0.01f) << i;
    EXPECT_NEAR(r.y - grid0.y, (i / 3) * 60.0f, 0.01f) << i;
    EXPECT_NEAR(r.width, 100, 0.01f) << i;
  }
}

}  // namespace
}  // namespace tessaro::test
