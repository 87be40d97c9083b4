// Rect, alpha-group and canvas helpers on UI nodes.
#include "engine/canvas.h"
#include "engine/node.h"
#include "engine/rect_transform.h"
#include "services/game_utility.h"

namespace GameUtility::UI {

float GetWidth(const engine::Node* _UI) { return GetSize(_UI).width; }

float GetHeight(const engine::Node* _UI) { return GetSize(_UI).height; }

engine::Rect GetSize(const engine::Node* _UI) {
  // A null node or one without a rect measures as an empty rect, so GetWidth and GetHeight need no
  // check of their own.
  if (!_UI || !_UI->rect()) return {};
  return _UI->rect()->rect;
}

// Writes the size delta, while GetWidth reads the rect; do not assume the two agree.
void SetWidth(engine::Node* _UI, float _width) {
  if (!_UI) return;
  engine::RectTransform& r = _UI->EnsureRect();
  r.SetSizeDelta({_width, r.sizeDelta.y});
}

void SetHeight(engine::Node* _UI, float _height) {
  if (!_UI) return;
  engine::RectTransform& r = _UI->EnsureRect();
  r.SetSizeDelta({r.sizeDelta.x, _height});
}

void SetSize(engine::Node* _UI, engine::Vec2 _size) {
  if (!_UI) return;
  _UI->EnsureRect().SetSizeDelta(_size);
}

engine::CanvasGroup* SetAlpha(engine::Node* _UI, float alpha) {
  if (!_UI) return nullptr;
  auto* group = _UI->GetBehaviour<engine::CanvasGroup>();
  // An existing group is reused, so repeated calls do not stack up groups on the node.
  if (!group) group = _UI->AddBehaviour<engine::CanvasGroup>();
  group->SetAlpha(alpha);
  return group;
}

engine::Canvas* SetOrder(engine::Node* _UI, int _order) {
  if (!_UI) return nullptr;
  auto* canvas = _UI->GetBehaviour<engine::Canvas>();
  if (!canvas) canvas = _UI->AddBehaviour<engine::Canvas>();
  // Set on an existing canvas too, so the outcome does not depend on how it was configured before.
  canvas->SetOverrideSorting(true);
  canvas->SetSortingOrder(_order);
  return canvas;
}

// True only says that no press on the UI is reported, not that a press exists.
bool IsTouchNotOnUI() { return !engine::EventSystem::IsPressOnUI(); }

}  // namespace GameUtility::UI
