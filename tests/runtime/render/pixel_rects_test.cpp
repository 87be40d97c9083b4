/*
 * Checks merging and growing of pixel rectangles, which include x0 and y0 but not x1 and y1. Each
 * case in the merge table is judged twice: by how many rectangles are left, and by
 * ExpectMergedWell, which holds the merged copy against the untouched input. That second check
 * counts pixel by pixel, so it does not depend on how merging picks its pairs.
 */
#include "runtime/render/pixel_rects.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using rt::PixelRect;

// Every pixel of the input is covered, no pixel twice, and there are at most `most`.
void ExpectMergedWell(const std::vector<PixelRect>& in, const std::vector<PixelRect>& out,
                      size_t most) {
  EXPECT_LE(out.size(), most);
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_FALSE(out[i].empty());
    for (size_t j = i + 1; j < out.size(); ++j)
      EXPECT_FALSE(out[i].Overlaps(out[j])) << "rectangles " << i << " and " << j << " overlap";
  }
  for (const PixelRect& r : in)
    for (int y = r.y0; y < r.y1; ++y)
      for (int x = r.x0; x < r.x1; ++x) {
        int covering = 0;
        // Adds one for each output that holds this one-pixel rectangle: 0 means the pixel was
        // lost, 2 that it would be drawn twice.
        for (const PixelRect& o : out) covering += o.Contains({x, y, x + 1, y + 1});
        ASSERT_EQ(covering, 1) << "pixel " << x << ", " << y;
      }
}

TEST(PixelRects, MergingCoversEverythingOnceWithFewRectangles) {
  struct Case {
    const char* what;
    std::vector<PixelRect> in;
    size_t most;
    size_t expected;  // rectangles left
  } cases[] = {
      {"none", {}, 4, 0},
      {"empty ones go", {{5, 5, 5, 9}, {3, 3, 2, 8}}, 4, 0},
      {"apart stay apart", {{0, 0, 4, 4}, {10, 0, 14, 4}, {0, 10, 4, 14}}, 4, 3},
      {"overlapping join", {{0, 0, 6, 6}, {4, 4, 10, 10}}, 4, 1},
      // Joining the first two makes a union that reaches the third.
      {"a union that overlaps another", {{0, 0, 4, 4}, {3, 8, 6, 10}, {2, 3, 3, 9}}, 4, 1},
      {"touching edges stay apart", {{0, 0, 4, 4}, {4, 0, 8, 4}}, 4, 2},
      {"too many: nearest join", {{0, 0, 2, 2}, {3, 0, 5, 2}, {40, 40, 42, 42}}, 2, 2},
      {"one at most", {{0, 0, 2, 2}, {30, 30, 32, 32}}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<PixelRect> out = c.in;
    rt::MergeRects(out, c.most);
    EXPECT_EQ(out.size(), c.expected);
    ExpectMergedWell(c.in, out, c.most);
  }
}

TEST(PixelRects, TooManyToSortOutBecomeOne) {
  std::vector<PixelRect> in;
  for (int i = 0; i < 40; ++i) in.push_back({i * 10, 0, i * 10 + 3, 3});
  std::vector<PixelRect> out = in;
  rt::MergeRects(out, 4);
  ASSERT_EQ(out.size(), 1u);
  // The last of the 40 starts at 39 * 10 = 390 and is 3 wide, hence 393.
  EXPECT_EQ(out[0], (PixelRect{0, 0, 393, 3}));
}

TEST(PixelRects, GrownStaysInside) {
  const PixelRect frame{0, 0, 100, 50};
  // Six pixels outward gives {-4, -3, 16, 16}, and the frame cuts the left and top back to 0.
  EXPECT_EQ((PixelRect{2, 3, 10, 10}.Grown(6, frame)), (PixelRect{0, 0, 16, 16}));
  EXPECT_EQ((PixelRect{90, 40, 98, 49}.Grown(6, frame)), (PixelRect{84, 34, 100, 50}));
  EXPECT_TRUE(PixelRect{}.Grown(6, frame).empty()) << "nothing grows into something";
}

}  // namespace
