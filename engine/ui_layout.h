// engine/ui_layout.h: automatic layout: rows, columns, grids and size fitters.
//
// Rules:
// - A layout group places its active UI children (in sibling order) inside its rect minus the
//   padding; it drives their anchors (top-left), positions and, where it controls a size, sizes.
// - A child's preferred size is what its layout group or graphic asks for (a label's text size,
//   an image's sprite size), or else its current size.
// - A ContentSizeFitter sets its own node's size to its preferred size (a list's content grows
//   with its items).
#pragma once

#include "engine/behaviour.h"
#include "engine/math.h"

namespace engine {

class Node;

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutGroup : public Behaviour {
 public:
  Padding padding() const { return padding_; }
  void SetPadding(Padding p);
  // Where the children sit when they do not fill the rect (as Text::Alignment, 0..8).
  int childAlignment() const { return childAlignment_; }
  void SetChildAlignment(int a);

  // The size this group needs for its children (canvas units).
  virtual Vec2 PreferredSize(const Node& self) const = 0;
  // Places the children inside `rect` (the node's local rect).
  virtual void Arrange(Node& self, const Rect& rect) const = 0;

  void Reflect(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  Vec2 AlignmentFactor() const;  // 0..1 along x (left..right) and y (top..bottom)
  Padding padding_{};
  int childAlignment_ = 0;
};

// Children one after another along x (horizontal) or down along y (vertical).
class LinearLayoutGroup : public LayoutGroup {
 public:
  float spacing() const { return spacing_; }
  void SetSpacing(float s);
  bool childControlWidth() const { return controlWidth_; }
  bool childControlHeight() const { return controlHeight_; }
  void SetChildControl(bool width, bool height);
  bool childForceExpandWidth() const { return expandWidth_; }
  bool childForceExpandHeight() const { return expandHeight_; }
  void SetChildForceExpand(bool width, bool height);

  Vec2 PreferredSize(const Node& self) const override;
  void Arrange(Node& self, const Rect& rect) const override;
  void Reflect(Fields& f) override;

 protected:
  explicit LinearLayoutGroup(bool vertical) : vertical_(vertical) {}

 private:
  bool vertical_;
  float spacing_ = 0;
  bool controlWidth_ = false, controlHeight_ = false;
  bool expandWidth_ = true, expandHeight_ = true;
};
class HorizontalLayoutGroup : public LinearLayoutGroup {
 public:
  HorizontalLayoutGroup() : LinearLayoutGroup(false) {}
};
class VerticalLayoutGroup : public LinearLayoutGroup {
 public:
  VerticalLayoutGroup() : LinearLayoutGroup(true) {}
};

// Cells of one size, left to right then down. `constraintCount` > 0 fixes the number of
// columns; 0 fits as many columns as the width allows.
class GridLayoutGroup : public LayoutGroup {
 public:
  Vec2 cellSize() const { return cellSize_; }
  void SetCellSize(Vec2 s);
  Vec2 spacing() const { return spacing_; }
  void SetSpacing(Vec2 s);
  int constraintCount() const { return constraintCount_; }
  void SetConstraintCount(int n);

  int ColumnsFor(float width) const;
  Vec2 PreferredSize(const Node& self) const override;
  void Arrange(Node& self, const Rect& rect) const override;
  void Reflect(Fields& f) override;

 private:
  Vec2 cellSize_{100, 100};
  Vec2 spacing_{};
  int constraintCount_ = 0;
};

class ContentSizeFitter : public Behaviour {
 public:
  enum class Fit { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };
  Fit horizontalFit() const { return horizontal_; }
  Fit verticalFit() const { return vertical_; }
  void SetFit(Fit horizontal, Fit vertical);
  void Reflect(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  Fit horizontal_ = Fit::Unconstrained;
  Fit vertical_ = Fit::Unconstrained;
};

// The preferred size of a UI node: its layout group's, else its graphic's, else its rect size.
Vec2 PreferredSizeOf(const Node& node);

}  // namespace engine
