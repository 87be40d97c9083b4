/*
 * Checks small UI helpers that set a node's opacity, sorting order and size, adding the component
 * they need on first use and reusing it later. Each test works on one 200x80 item under a canvas.
 */
#include <gtest/gtest.h>

#include "engine/canvas.h"
#include "engine/node.h"
#include "engine/rect_transform.h"
#include "services/game_utility.h"
#include "tests/support/engine_fixture.h"

namespace {

namespace UI = GameUtility::UI;

class UiHelpersTest : public tessaro::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    canvasNode = engine::Node::Create("Canvas");
    canvasNode->EnsureRect();
    canvasNode->AddBehaviour<engine::Canvas>();
    item = engine::Node::Create("item", canvasNode);
    item->EnsureRect().SetSizeDelta({200, 80});
  }
  engine::Node* canvasNode = nullptr;
  engine::Node* item = nullptr;
};

TEST_F(UiHelpersTest, SetAlphaAddsTheGroupOnceAndReusesIt) {
  engine::CanvasGroup* first = UI::SetAlpha(item, 0.25f);
  ASSERT_NE(first, nullptr);
  EXPECT_FLOAT_EQ(first->alpha(), 0.25f);
  engine::CanvasGroup* second = UI::SetAlpha(item, 0.75f);
  // A second group would multiply with the first, so the same one has to be changed.
  EXPECT_EQ(first, second);
  EXPECT_EQ(item->GetBehaviours<engine::CanvasGroup>().size(), 1u);
  EXPECT_FLOAT_EQ(second->alpha(), 0.75f);
}

TEST_F(UiHelpersTest, SetOrderGivesTheNodeItsOwnSortingCanvas) {
  engine::Canvas* c = UI::SetOrder(item, 7);
  ASSERT_NE(c, nullptr);
  // Without the override, a nested canvas sorts with its parent and its own order has no effect.
  EXPECT_TRUE(c->overrideSorting());
  EXPECT_EQ(c->sortingOrder(), 7);
  EXPECT_EQ(UI::SetOrder(item, 3), c);
  EXPECT_EQ(c->sortingOrder(), 3);
}

TEST_F(UiHelpersTest, SizeSettersChangeOneComponentAndLayoutFollows) {
  UI::SetWidth(item, 320);
  EXPECT_EQ(item->rect()->sizeDelta.x, 320);
  EXPECT_EQ(item->rect()->sizeDelta.y, 80);
  UI::SetHeight(item, 90);
  EXPECT_EQ(item->rect()->sizeDelta.x, 320);
  EXPECT_EQ(item->rect()->sizeDelta.y, 90);
  // The setters change sizeDelta at once, but the getters are read after a layout pass has worked
  // out the rect from it.
  engine::ui::ForceLayout();
  EXPECT_FLOAT_EQ(UI::GetWidth(item), 320);
  EXPECT_FLOAT_EQ(UI::GetHeight(item), 90);
  UI::SetSize(item, {10, 20});
  engine::ui::ForceLayout();
  EXPECT_FLOAT_EQ(UI::GetSize(item).width, 10);
  EXPECT_FLOAT_EQ(UI::GetSize(item).height, 20);
  // A null node measures 0 instead of failing.
  EXPECT_EQ(UI::GetWidth(nullptr), 0);
}

}  // namespace
