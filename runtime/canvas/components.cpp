// Canvas, scaler, alpha groups, the graphic base, effects and masks: settings that mark the UI
// changed, read from and written to templates.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/canvas.h"
#include "engine/fields.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/registry.h"
#include "engine/ui_graphics.h"
#include "runtime/canvas/canvas_system.h"

namespace engine {

// The registered name need not match the class: UiShadow and UiOutline are registered as Shadow
// and Outline.
ENGINE_REGISTER_BEHAVIOUR(Canvas, "Canvas");
ENGINE_REGISTER_BEHAVIOUR(CanvasScaler, "CanvasScaler");
ENGINE_REGISTER_BEHAVIOUR(CanvasGroup, "CanvasGroup");
ENGINE_REGISTER_BEHAVIOUR(UiShadow, "Shadow");
ENGINE_REGISTER_BEHAVIOUR(UiOutline, "Outline");
ENGINE_REGISTER_BEHAVIOUR(Mask, "Mask");
ENGINE_REGISTER_BEHAVIOUR(RectMask2D, "RectMask2D");

void ReportHandlerError(const char* what) {
  Log::Error(std::string("[ui] a handler failed: ") + what);
}

namespace ui {
// Marks the whole canvas system rather than one canvas, so the setters and enable hooks below need
// not know which canvas they sit under.
void MarkChanged() { rt::CanvasSystem::Get().MarkChanged(); }
}  // namespace ui

// --- Canvas ---

void Canvas::SetRenderMode(RenderMode m) {
  renderMode_ = m;
  ui::MarkChanged();
}
void Canvas::SetSortingOrder(int order) {
  sortingOrder_ = order;
  ui::MarkChanged();
}
void Canvas::SetOverrideSorting(bool on) {
  overrideSorting_ = on;
  ui::MarkChanged();
}
void Canvas::SetWorldCamera(Behaviour* camera) { camera_ = camera; }

// Walks the ancestors and stops at the first enabled Canvas. Disabled canvases do not count, so
// switching a parent canvas off can make this one a root. A canvas without a node or parent is a
// root too.
bool Canvas::isRootCanvas() const {
  for (Node* p = node() ? node()->parent() : nullptr; p; p = p->parent())
    if (auto* c = p->GetBehaviour<Canvas>(); c && c->enabled()) return false;
  return true;
}
// Keeps walking after a match, so the outermost enabled canvas wins; returns this canvas when
// there is none above.
Canvas* Canvas::rootCanvas() {
  Canvas* top = this;
  for (Node* p = node() ? node()->parent() : nullptr; p; p = p->parent())
    if (auto* c = p->GetBehaviour<Canvas>(); c && c->enabled()) top = c;
  return top;
}
// A nested canvas takes its order from the canvas above, recursively, until one overrides sorting
// or is a root. With a root at 5 and a nested canvas set to 9, the nested one yields 5 without the
// override and 9 with it.
int Canvas::effectiveSortingOrder() {
  if (overrideSorting_ || isRootCanvas()) return sortingOrder_;
  // node() cannot be null here: isRootCanvas() returns true for a canvas without a node, which has
  // already returned above.
  Node* p = node()->parent();
  Canvas* above = p ? p->GetBehaviourInParent<Canvas>() : nullptr;
  return above ? above->effectiveSortingOrder() : sortingOrder_;
}
void Canvas::Reflect(Fields& f) {
  f("renderMode", renderMode_);
  f("sortingOrder", sortingOrder_);
  f("overrideSorting", overrideSorting_);
  f("camera", camera_);
}
void Canvas::OnEnable() {
  // The rect must exist before the canvas joins the system's list.
  node()->EnsureRect();
  rt::CanvasSystem::Get().AddCanvas(this);
}
void Canvas::OnDisable() { rt::CanvasSystem::Get().RemoveCanvas(this); }

// --- CanvasScaler ---

void CanvasScaler::SetReferenceResolution(Vec2 r) {
  referenceResolution_ = r;
  ui::MarkChanged();
}
void CanvasScaler::SetMatchWidthOrHeight(float m) {
  match_ = Clamp01(m);
  ui::MarkChanged();
}
// Blends the width and height ratios as logarithms, so that doubling and halving weigh the same.
// For a 1920 x 1080 reference on a 3840 x 1080 screen at match 0.5, the logs are 1 and 0, the
// blend is 0.5 and the scale is about 1.41. A zero or negative size gives 1, which keeps the
// division and logarithm defined.
float CanvasScaler::ScaleFor(Vec2 ref, float match, Vec2 screen) {
  if (ref.x <= 0 || ref.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
  float logW = std::log2(screen.x / ref.x);
  float logH = std::log2(screen.y / ref.y);
  return std::exp2(Lerp(logW, logH, Clamp01(match)));
}
void CanvasScaler::Reflect(Fields& f) {
  f("referenceResolution", referenceResolution_);
  f("matchWidthOrHeight", match_);
  // A template value skips the setter, so its clamp is repeated here.
  match_ = Clamp01(match_);
}
void CanvasScaler::OnEnable() { ui::MarkChanged(); }

// --- CanvasGroup ---

namespace {
// Number of groups whose interactable_ is false, enabled or not. Code that changes the flag must
// call CountInteractable with the old value, or the count drifts.
int notInteractableGroups = 0;
}  // namespace

// A group destroyed while not interactable takes its share out of the count.
CanvasGroup::~CanvasGroup() {
  if (!interactable_) --notInteractableGroups;
}
int CanvasGroup::notInteractableCount() { return notInteractableGroups; }
// Call after the flag is set: true to false adds one, false to true takes one away, and no change
// leaves the count alone.
void CanvasGroup::CountInteractable(bool was) {
  if (was != interactable_) notInteractableGroups += was ? 1 : -1;
}

void CanvasGroup::SetAlpha(float a) {
  if (a == alpha_) return;
  alpha_ = Clamp01(a);
  ui::MarkChanged();
}
void CanvasGroup::SetInteractable(bool on) {
  const bool was = interactable_;
  interactable_ = on;
  CountInteractable(was);
  ui::MarkChanged();
}
void CanvasGroup::SetBlocksRaycasts(bool on) {
  blocksRaycasts_ = on;
  ui::MarkChanged();
}
void CanvasGroup::Reflect(Fields& f) {
  // Taken before the fields are visited, since reading a template may flip the flag.
  const bool was = interactable_;
  f("alpha", alpha_);
  f("interactable", interactable_);
  f("blocksRaycasts", blocksRaycasts_);
  alpha_ = Clamp01(alpha_);
  CountInteractable(was);
}
void CanvasGroup::OnEnable() { ui::MarkChanged(); }
void CanvasGroup::OnDisable() { ui::MarkChanged(); }

// --- Graphic ---

void Graphic::SetColor(Color c) {
  if (c == color_) return;
  color_ = c;
  ui::MarkChanged();
}
// The value is stored unclamped; PackColor limits it to 0..1 when vertices are packed.
void Graphic::SetAlpha(float a) {
  if (a == color_.a) return;
  color_.a = a;
  ui::MarkChanged();
}
void Graphic::SetTint(Color c) {
  if (c == tint_) return;
  tint_ = c;
  ui::MarkChanged();
}
void Graphic::SetRaycastTarget(bool on) {
  raycastTarget_ = on;
  ui::MarkChanged();
}
// The tint is not visited, so it is neither loaded from nor saved to templates.
void Graphic::Reflect(Fields& f) {
  f("color", color_);
  f("raycastTarget", raycastTarget_);
}
void Graphic::OnEnable() {
  node()->EnsureRect();
  ui::MarkChanged();
}
void Graphic::OnDisable() { ui::MarkChanged(); }

// --- effects ---

void UiShadow::SetEffectColor(Color c) {
  effectColor_ = c;
  ui::MarkChanged();
}
void UiShadow::SetEffectDistance(Vec2 d) {
  effectDistance_ = d;
  ui::MarkChanged();
}
// One copy uses the distance as it is; several copies go to the four diagonal corners. A distance
// of (1, -1) gives (1, -1), (-1, -1), (1, 1) and (-1, 1) for i from 0 to 3.
Vec2 UiShadow::CopyOffset(int i) const {
  if (copies() == 1) return effectDistance_;
  const Vec2 d = effectDistance_;
  switch (i) {
    case 0:
      return {d.x, d.y};
    case 1:
      return {-d.x, d.y};
    case 2:
      return {d.x, -d.y};
    default:
      return {-d.x, -d.y};
  }
}
void UiShadow::Reflect(Fields& f) {
  f("effectColor", effectColor_);
  f("effectDistance", effectDistance_);
}
void UiShadow::OnEnable() { ui::MarkChanged(); }
void UiShadow::OnDisable() { ui::MarkChanged(); }

// --- masks ---

void Mask::SetShowMaskGraphic(bool on) {
  showMaskGraphic_ = on;
  ui::MarkChanged();
}
void Mask::Reflect(Fields& f) { f("showMaskGraphic", showMaskGraphic_); }
void Mask::OnEnable() { ui::MarkChanged(); }
void Mask::OnDisable() { ui::MarkChanged(); }
void RectMask2D::OnEnable() { ui::MarkChanged(); }
void RectMask2D::OnDisable() { ui::MarkChanged(); }

}  // namespace engine
