#include <gtest/gtest.h>

#include "engine/ui_layout.h"
#include "tests/runtime/canvas/canvas_fixture.h"

using engine::Node;
using engine::ScrollRect;
using engine::Vec2;

namespace tessaro::test {
namespace {

// A 600x800 viewport over a column of 20 rows of 100 units (2000 tall).
class ScrollTest : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    view = Box("View", canvasNode, {0, 0}, {600, 800});
    view->AddBehaviour<engine::RectMask2D>();
    content = Ui("Content", view, {0, 1}, {1, 1}, {0, 0}, {0, 2000}, {0.5f, 1});
    auto* group = content->AddBehaviour<engine::VerticalLayoutGroup>();
    group->SetChildControl(true, false);
    for (int i = 0; i < 20; ++i) {
      Node* row = Box("Row" + std::to_string(i), content, {}, {600, 100});
      rows.push_back(row);
      AddButton(row, &clicks);
    }
    scroll = view->AddBehaviour<ScrollRect>();
    scroll->SetContent(content);
    Step();
  }
  // Content top relative to the view's top, in canvas units (0 at rest, grows as it scrolls).
  float Scrolled() const { return content->localPosition().y - 400; }
  void Drag(Vec2 from, Vec2 to, int steps) {
    Press(from);
    for (int i = 1; i <= steps; ++i) Move(from + (to - from) * (static_cast<float>(i) / steps));
    Release(to);
  }

  Node* view = nullptr;
  Node* content = nullptr;
  ScrollRect* scroll = nullptr;
  std::vector<Node*> rows;
  int clicks = 0;
};

TEST_F(ScrollTest, DragWithInertiaSettlesInsideTheBounds) {
  Vec2 c = Center(view);
  // A quick upward flick: 150 px over three frames.
  Drag(c + Vec2{0, 100}, c + Vec2{0, -50}, 3);
  EXPECT_EQ(clicks, 0) << "a drag cancels the row's click";
  EXPECT_GT(Scrolled(), 250);
  EXPECT_GT(scroll->velocity().y, 100) << "keeps moving after the release";
  float atRelease = Scrolled();
  Step(600);
  EXPECT_GT(Scrolled(), atRelease) << "inertia carried it on";
  EXPECT_EQ(scroll->velocity().y, 0);
  EXPECT_GE(Scrolled(), 0);
  EXPECT_LE(Scrolled(), 1200.01f);

  // A long drag far past the end springs back to the last row at the bottom.
  Drag(c + Vec2{0, 150}, c + Vec2{0, -600}, 30);
  Step(600);
  EXPECT_NEAR(Scrolled(), 1200, 0.5f);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-3f);
  // And past the start back to the top.
  Drag(c + Vec2{0, -150}, c + Vec2{0, 700}, 30);
  Step(600);
  EXPECT_NEAR(Scrolled(), 0, 0.5f);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-3f);
}

TEST_F(ScrollTest, ClampedNeverLeavesTheBounds) {
  scroll->SetMovementType(ScrollRect::MovementType::Clamped);
  Vec2 c = Center(view);
  Press(c);
  for (int i = 1; i <= 20; ++i) {
    Move(c + Vec2{0, i * 30.0f});  // downward: past the top edge
    EXPECT_LE(Scrolled(), 0.01f);
    EXPECT_GE(Scrolled(), -0.01f);
  }
  Release(c + Vec2{0, 600});
}

TEST_F(ScrollTest, NormalizedPositionAndValueChanged) {
  std::vector<Vec2> seen;
  scroll->onValueChanged.Add([&](Vec2 v) { seen.push_back(v); });
  scroll->SetVerticalNormalizedPosition(0.5f);
  Step();
  EXPECT_NEAR(Scrolled(), 600, 0.01f);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.5f, 1e-4f);
  ASSERT_FALSE(seen.empty());
  EXPECT_NEAR(seen.back().y, 0.5f, 1e-4f);
  scroll->SetContentPosition({0, 300});
  Step();
  EXPECT_NEAR(scroll->contentPosition().y, 300, 0.01f);
  EXPECT_NEAR(content->rect()->anchoredPosition.y, 300, 0.01f) << "the layout took the move";
  // A tap (no drag) on a row still clicks it.
  Tap(Center(rows[6]));
  EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollTest, HorizontalStripSettlesAndKeepsItsDragOverOtherViews) {
  // A 400-unit strip of 1000-unit content below the column, scrolling sideways only.
  Node* strip = Box("Strip", canvasNode, {0, -700}, {400, 200});
  strip->AddBehaviour<engine::RectMask2D>();
  Node* wide = Ui("Wide", strip, {0, 0}, {0, 1}, {0, 0}, {1000, 0}, {0, 0.5f});
  Box("Tile", wide, {}, {1000, 200});
  auto* h = strip->AddBehaviour<ScrollRect>();
  h->SetContent(wide);
  h->SetDirections(true, false);
  Step();
  const float columnBefore = Scrolled();
  Vec2 c = Center(strip);
  // Drag left and up, ending over the vertical column: only the strip moves, only sideways.
  Drag(c + Vec2{80, 0}, Center(view), 20);
  EXPECT_EQ(Scrolled(), columnBefore);
  EXPECT_NEAR(wide->localPosition().y, 0, 1e-3f);
  Step(600);
  // At rest the left edges meet (x -200); the 160-unit drag and its glide moved it left, no
  // further than the right edges meeting (x -800).
  float x = wide->localPosition().x;
  EXPECT_LT(x, -300);
  EXPECT_GE(x, -800.5f);
  EXPECT_EQ(h->velocity().x, 0);
}

}  // namespace
}  // namespace tessaro::test
