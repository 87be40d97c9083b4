// Rows, columns, grids and size fitters.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/canvas.h"
#include "engine/fields.h"
#include "engine/node.h"
#include "engine/rect_transform.h"
#include "engine/registry.h"
#include "engine/ui_graphics.h"
#include "engine/ui_layout.h"
#include "runtime/canvas/layout.h"

namespace engine {

// Measures and arranges the children of rows, columns and grids, and stores the fit modes that the
// layout pass reads. Measuring goes bottom-up: PreferredSizeOf asks a node's group, which may ask
// PreferredSizeOf for its children, so nested groups add up. Arranging goes top-down: the layout
// pass calls Arrange with the node's finished rect, and PlaceChild records a target for each
// child. Setters mark the UI changed rather than moving anything themselves.
ENGINE_REGISTER_BEHAVIOUR(HorizontalLayoutGroup, "HorizontalLayoutGroup");
ENGINE_REGISTER_BEHAVIOUR(VerticalLayoutGroup, "VerticalLayoutGroup");
ENGINE_REGISTER_BEHAVIOUR(GridLayoutGroup, "GridLayoutGroup");
ENGINE_REGISTER_BEHAVIOUR(ContentSizeFitter, "ContentSizeFitter");

namespace {
// Uses the same test as the layout pass, so inactive children and those without a rect take no
// slot and no spacing.
std::vector<Node*> LaidOutChildren(const Node& n) {
  std::vector<Node*> out;
  for (Node* c : n.children())
    if (c->activeSelf() && c->rect()) out.push_back(c);
  return out;
}
}  // namespace

Vec2 PreferredSizeOf(const Node& node) {
  // An enabled group wins over a graphic on the same node, so a panel with a background image is
  // measured by its children.
  if (auto* g = node.GetBehaviour<LayoutGroup>(); g && g->enabled()) return g->PreferredSize(node);
  if (auto* gr = node.GetBehaviour<Graphic>(); gr && gr->enabled()) {
    Vec2 p = gr->PreferredSize();
    // A graphic with no size of its own, such as an image without a sprite, falls back to the
    // node's current size.
    if (p.x > 0 || p.y > 0) return p;
  }
  return rt::CurrentSize(node);
}

// --- LayoutGroup ---

void LayoutGroup::SetPadding(Padding p) {
  padding_ = p;
  ui::MarkChanged();
}
void LayoutGroup::SetChildAlignment(int a) {
  childAlignment_ = std::clamp(a, 0, 8);
  ui::MarkChanged();
}
Vec2 LayoutGroup::AlignmentFactor() const {
  // Alignments 0 to 8 run row by row from the top left. 5 gives column 2 and row 1, so factors 1
  // and 0.5: right, middle. The row relies on integer division.
  return {(childAlignment_ % 3) * 0.5f, (childAlignment_ / 3) * 0.5f};
}
void LayoutGroup::Reflect(Fields& f) {
  std::vector<float> pad{padding_.left, padding_.right, padding_.top, padding_.bottom};
  f("padding", pad);
  // The order is left, right, top, bottom; a list shorter than four leaves the padding as it was.
  if (f.reading() && pad.size() >= 4) padding_ = {pad[0], pad[1], pad[2], pad[3]};
  f("childAlignment", childAlignment_);
  childAlignment_ = std::clamp(childAlignment_, 0, 8);
}
void LayoutGroup::OnEnable() { ui::MarkChanged(); }
void LayoutGroup::OnDisable() { ui::MarkChanged(); }

// --- LinearLayoutGroup ---

void LinearLayoutGroup::SetSpacing(float s) {
  spacing_ = s;
  ui::MarkChanged();
}
void LinearLayoutGroup::SetChildControl(bool w, bool h) {
  controlWidth_ = w;
  controlHeight_ = h;
  ui::MarkChanged();
}
void LinearLayoutGroup::SetChildForceExpand(bool w, bool h) {
  expandWidth_ = w;
  expandHeight_ = h;
  ui::MarkChanged();
}
void LinearLayoutGroup::Reflect(Fields& f) {
  LayoutGroup::Reflect(f);
  f("spacing", spacing_);
  f("childControlWidth", controlWidth_);
  f("childControlHeight", controlHeight_);
  f("childForceExpandWidth", expandWidth_);
  f("childForceExpandHeight", expandHeight_);
}

// Sums sizes along the group's direction and takes the largest across it. Three children 50 wide
// with spacing 10 and padding 5 on both sides need 150 + 20 + 10 = 180.
Vec2 LinearLayoutGroup::PreferredSize(const Node& self) const {
  auto kids = LaidOutChildren(self);
  float along = 0, across = 0;
  for (Node* c : kids) {
    Vec2 cur = rt::CurrentSize(*c);
    Vec2 pref = PreferredSizeOf(*c);
    Vec2 s{controlWidth_ ? pref.x : cur.x, controlHeight_ ? pref.y : cur.y};
    along += vertical_ ? s.y : s.x;
    across = std::max(across, vertical_ ? s.x : s.y);
  }
  // The check matters because size() is unsigned: without children, size() - 1 would wrap to a
  // huge number.
  if (!kids.empty()) along += spacing_ * static_cast<float>(kids.size() - 1);
  float padAlong = vertical_ ? padding_.top + padding_.bottom : padding_.left + padding_.right;
  float padAcross = vertical_ ? padding_.left + padding_.right : padding_.top + padding_.bottom;
  along += padAlong;
  across += padAcross;
  return vertical_ ? Vec2{across, along} : Vec2{along, across};
}

void LinearLayoutGroup::Arrange(Node& self, const Rect& rect) const {
  auto kids = LaidOutChildren(self);
  if (kids.empty()) return;
  Rect inner{rect.x + padding_.left, rect.y + padding_.bottom,
             std::max(0.0f, rect.width - padding_.left - padding_.right),
             std::max(0.0f, rect.height - padding_.top - padding_.bottom)};
  // From here on the work is done in along and across terms, so rows and columns share one path
  // until the target rect is built.
  const bool controlAlong = vertical_ ? controlHeight_ : controlWidth_;
  const bool controlAcross = vertical_ ? controlWidth_ : controlHeight_;
  const bool expandAlong = vertical_ ? expandHeight_ : expandWidth_;
  const bool expandAcross = vertical_ ? expandWidth_ : expandHeight_;
  const float innerAlong = vertical_ ? inner.height : inner.width;
  const float innerAcross = vertical_ ? inner.width : inner.height;

  std::vector<Vec2> sizes;  // x along, y across
  float total = spacing_ * static_cast<float>(kids.size() - 1);
  for (Node* c : kids) {
    Vec2 cur = rt::CurrentSize(*c);
    // Measuring can recurse through a whole subtree, so it is skipped when neither axis is
    // controlled.
    Vec2 pref = controlAlong || controlAcross ? PreferredSizeOf(*c) : cur;
    Vec2 s = vertical_ ? Vec2{controlAlong ? pref.y : cur.y, controlAcross ? pref.x : cur.x}
                       : Vec2{controlAlong ? pref.x : cur.x, controlAcross ? pref.y : cur.y};
    if (controlAcross && expandAcross) s.y = innerAcross;
    sizes.push_back(s);
    total += s.x;
  }
  // Negative when the children don't fit; they then keep their sizes and run past the far end from
  // a cursor of 0.
  float extra = innerAlong - total;
  float slotExtra = 0;
  Vec2 align = AlignmentFactor();
  float alignAlong = vertical_ ? align.y : align.x;
  float alignAcross = vertical_ ? align.x : align.y;
  float cursor = 0;
  if (extra > 0 && expandAlong) {
    // Shares the free space equally. In 300 units, three children of 50 without spacing leave 150,
    // so 50 each: controlled children grow to 100, others keep 50 inside a slot of 100.
    slotExtra = extra / static_cast<float>(kids.size());
    if (controlAlong)
      for (Vec2& s : sizes) s.x += slotExtra;
  } else if (extra > 0) {
    cursor = extra * alignAlong;
  }
  for (size_t i = 0; i < kids.size(); ++i) {
    Vec2 s = sizes[i];
    float offset = cursor;
    // An uncontrolled child is aligned inside its wider slot: with 50 spare and factor 0.5 it
    // starts 25 in.
    if (slotExtra > 0 && !controlAlong) offset += slotExtra * alignAlong;
    float acrossOffset = (innerAcross - s.y) * alignAcross;
    // Offsets count from the top while y grows upward, so they are taken from yMax along with the
    // child's own height.
    Rect target = vertical_ ? Rect{inner.x + acrossOffset, inner.yMax() - offset - s.x, s.y, s.x}
                            : Rect{inner.x + offset, inner.yMax() - acrossOffset - s.y, s.x, s.y};
    rt::PlaceChild(*kids[i], rect, target);
    // For controlled children the extra is already part of s.x; adding it again would leave gaps.
    cursor += s.x + spacing_ + (controlAlong ? 0 : slotExtra);
  }
}

// --- GridLayoutGroup ---

void GridLayoutGroup::SetCellSize(Vec2 s) {
  cellSize_ = s;
  ui::MarkChanged();
}
void GridLayoutGroup::SetSpacing(Vec2 s) {
  spacing_ = s;
  ui::MarkChanged();
}
void GridLayoutGroup::SetConstraintCount(int n) {
  // Zero means no fixed count: the columns then follow from the width.
  constraintCount_ = std::max(0, n);
  ui::MarkChanged();
}
void GridLayoutGroup::Reflect(Fields& f) {
  LayoutGroup::Reflect(f);
  f("cellSize", cellSize_);
  f("spacing", spacing_);
  f("constraintCount", constraintCount_);
  constraintCount_ = std::max(0, constraintCount_);
}
int GridLayoutGroup::ColumnsFor(float width) const {
  if (constraintCount_ > 0) return constraintCount_;
  float step = cellSize_.x + spacing_.x;
  if (step <= 0) return 1;
  // The last column needs no spacing after it, so one spacing is added to the width: 320 with
  // cells of 100 and spacing 10 gives 330 / 110 = 3. The small term keeps float rounding from
  // losing a column that just fits.
  return std::max(1, static_cast<int>(std::floor((width + spacing_.x) / step + 1e-4f)));
}
Vec2 GridLayoutGroup::PreferredSize(const Node& self) const {
  int n = static_cast<int>(LaidOutChildren(self).size());
  float innerWidth = rt::CurrentSize(self).x - padding_.left - padding_.right;
  int cols = std::min(ColumnsFor(innerWidth), std::max(1, n));
  // Rounds up so a partly filled row counts: 7 children in 3 columns need 3 rows.
  int rows = n == 0 ? 0 : (n + cols - 1) / cols;
  float w = cols * cellSize_.x + std::max(0, cols - 1) * spacing_.x;
  float h = rows * cellSize_.y + std::max(0, rows - 1) * spacing_.y;
  // Without a fixed count the columns came from the current width, so that width is reported back
  // unchanged. The height depends on it too, which is why the layout pass settles the width before
  // asking for the height.
  if (constraintCount_ == 0) w = rt::CurrentSize(self).x - padding_.left - padding_.right;
  return {w + padding_.left + padding_.right, h + padding_.top + padding_.bottom};
}
void GridLayoutGroup::Arrange(Node& self, const Rect& rect) const {
  auto kids = LaidOutChildren(self);
  if (kids.empty()) return;
  float innerW = rect.width - padding_.left - padding_.right;
  float innerH = rect.height - padding_.top - padding_.bottom;
  int n = static_cast<int>(kids.size());
  int cols = std::min(ColumnsFor(innerW), n);
  int rows = (n + cols - 1) / cols;
  float blockW = cols * cellSize_.x + (cols - 1) * spacing_.x;
  float blockH = rows * cellSize_.y + (rows - 1) * spacing_.y;
  Vec2 align = AlignmentFactor();
  // Free space is cut off at zero, so a block too large for the rect starts at the top left
  // whatever the alignment.
  float left = rect.x + padding_.left + std::max(0.0f, innerW - blockW) * align.x;
  float top = rect.yMax() - padding_.top - std::max(0.0f, innerH - blockH) * align.y;
  for (int i = 0; i < n; ++i) {
    // Fills row by row: with 3 columns, child 4 lands in column 1 of row 1.
    int col = i % cols, row = i / cols;
    Rect target{left + col * (cellSize_.x + spacing_.x),
                top - row * (cellSize_.y + spacing_.y) - cellSize_.y, cellSize_.x, cellSize_.y};
    rt::PlaceChild(*kids[i], rect, target);
  }
}

// --- ContentSizeFitter ---

void ContentSizeFitter::SetFit(Fit h, Fit v) {
  horizontal_ = h;
  vertical_ = v;
  ui::MarkChanged();
}
void ContentSizeFitter::Reflect(Fields& f) {
  f("horizontalFit", horizontal_);
  f("verticalFit", vertical_);
}
// The layout pass ignores a disabled fitter, so switching it on or off changes the result.
void ContentSizeFitter::OnEnable() { ui::MarkChanged(); }
void ContentSizeFitter::OnDisable() { ui::MarkChanged(); }

}  // namespace engine
