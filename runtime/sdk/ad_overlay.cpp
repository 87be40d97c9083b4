/*
 * Builds the advert and banner from engine UI nodes and moves them according to the View it is
 * given. Nothing exists until the first ShowAdvert or SetBanner(true): EnsureBuilt then creates
 * the root, the banner and the advert, the last two inactive. ShowAdvert sets what stays fixed for
 * one advert and passes on to UpdateAdvert, which derives the rest from the elapsed time, so the
 * overlay keeps no clock. Taps leave through the Actions callbacks, and the overlay does not hide
 * itself in response; its owner calls HideAdvert.
 */
#include "runtime/sdk/ad_overlay.h"

#include <algorithm>
#include <cmath>

#include "engine/canvas.h"
#include "engine/layers.h"
#include "engine/rect_transform.h"
#include "engine/ui_graphics.h"
#include "engine/ui_widgets.h"

namespace rt {

using engine::Color;
using engine::Node;
using engine::Vec2;

namespace {

// Above every canvas of the game.
constexpr int kSortingOrder = 30000;
constexpr float kBannerHeight = 170;  // a standard 50-point banner on a 1080-wide phone

// The size is added to the span between the anchors. Centred has both anchors on one point, so its
// size is the real size, while Stretch passes zero and fills the parent. A negative layer lookup
// falls back to layer 0.
Node* UiNode(const char* name, Node* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pos, Vec2 size) {
  Node* n = Node::Create(name, parent);
  n->SetLayer(std::max(0, engine::Layers::NameToLayer("UI")));
  engine::RectTransform& r = n->EnsureRect();
  r.SetAnchors(anchorMin, anchorMax);
  r.SetAnchoredPosition(pos);
  r.SetSizeDelta(size);
  return n;
}
Node* Stretch(const char* name, Node* parent) {
  return UiNode(name, parent, {0, 0}, {1, 1}, {}, {});
}
Node* Centred(const char* name, Node* parent, Vec2 pos, Vec2 size) {
  return UiNode(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
}

engine::UiImage* AddImage(Node* n, const char* sprite, Color colour, bool sliced = false) {
  auto* img = n->AddBehaviour<engine::UiImage>();
  if (sprite) img->SetSprite(sprite);
  if (sliced) img->SetType(engine::UiImage::Type::Sliced);
  img->SetColor(colour);
  return img;
}

engine::Text* AddText(Node* n, const std::string& text, int size, Color colour) {
  auto* t = n->AddBehaviour<engine::Text>();
  t->SetText(text);
  t->SetFontSize(size);
  t->SetAlignment(engine::Text::Alignment::MiddleCenter);
  t->SetWrap(false);
  t->SetColor(colour);
  t->SetRaycastTarget(false);
  return t;
}

// The action is copied into the handler. Calling an empty std::function throws, so a button
// without an action has to be checked for at the tap.
void AddButton(Node* n, engine::Graphic* target, const std::function<void()>& action) {
  auto* b = n->AddBehaviour<engine::Button>();
  if (target) b->SetTargetGraphic(target);
  b->onClick.Add([action] {
    if (action) action();
  });
}

}  // namespace

void AdOverlay::EnsureBuilt() {
  if (root_) return;
  Node* root = Node::Create(kRootName);
  root->DontDestroyOnLoad();
  root->SetLayer(std::max(0, engine::Layers::NameToLayer("UI")));
  root->EnsureRect();
  auto* canvas = root->AddBehaviour<engine::Canvas>();
  canvas->SetSortingOrder(kSortingOrder);
  auto* scaler = root->AddBehaviour<engine::CanvasScaler>();
  scaler->SetReferenceResolution({1080, 2340});
  scaler->SetMatchWidthOrHeight(1);
  root_ = root;
  BuildBanner(root);  // first child: an advert covers the banner too
  BuildAdvert(root);
}

// The backdrop, the card and the two buttons keep taking taps. Decorations turn theirs off, so a
// tap on the picture or the title still reaches the card's click action. ShowAdvert and
// UpdateAdvert rely on every handle stored here.
void AdOverlay::BuildAdvert(Node* root) {
  const Color dark = Color::FromBytes(60, 48, 70), white = Color::White();
  Node* advert = Stretch("Advert", root);
  AddImage(advert, nullptr, Color(0.04f, 0.05f, 0.09f, 0.94f));  // takes every tap
  advert_ = advert;

  Node* card = Centred("Card", advert, {0, 40}, {880, 1300});
  AddButton(card, AddImage(card, "UI/panel", white, true), actions_.clickAdvert);
  Node* titleCard = Centred("TitleCard", card, {0, 500}, {620, 190});
  AddImage(titleCard, "UI/btn_purple", white, true)->SetRaycastTarget(false);
  title_ = AddText(Stretch("Title", titleCard), "广告", 96, white);
  placement_ = AddText(Centred("Placement", card, {0, 340}, {780, 80}), "", 50, dark);

  Node* picture = Centred("Picture", card, {0, -10}, {380, 380});
  auto* pic = AddImage(picture, "UI/icon_video", white);
  pic->SetPreserveAspect(true);
  pic->SetRaycastTarget(false);
  picture_ = picture;
  caption_ = AddText(Centred("Caption", card, {0, -300}, {780, 70}), "", 44, dark);

  Node* progress = Centred("Progress", card, {0, -470}, {700, 56});
  AddImage(progress, "UI/progress_bg", white, true)->SetRaycastTarget(false);
  Node* fill = Stretch("Fill", progress);
  auto* fillImg = AddImage(fill, "UI/progress_fill", white);
  fillImg->SetType(engine::UiImage::Type::Filled);
  fillImg->SetFillMethod(engine::UiImage::FillMethod::Horizontal);
  fillImg->SetFillAmount(0);
  fillImg->SetRaycastTarget(false);
  fill_ = fillImg;
  progress_ = progress;

  Node* count = UiNode("Countdown", advert, {1, 1}, {1, 1}, {-300, -140}, {190, 100});
  AddImage(count, "UI/btn_grey", Color(1, 1, 1, 0.85f), true)->SetRaycastTarget(false);
  countdown_ = AddText(Stretch("Text", count), "", 46, white);

  Node* close = UiNode("btnClose", advert, {1, 1}, {1, 1}, {-120, -140}, {140, 140});
  AddButton(close, AddImage(close, "UI/btn_close", white), actions_.close);
  closeBtn_ = close;

  Node* skip = UiNode("btnSkip", advert, {0, 1}, {0, 1}, {130, -140}, {170, 86});
  AddButton(skip, AddImage(skip, "UI/btn_grey", Color(1, 1, 1, 0.35f), true), actions_.skip);
  AddText(Stretch("Text", skip), "skip", 36, Color(1, 1, 1, 0.8f));
  skipBtn_ = skip;

  advert->SetActive(false);
}

void AdOverlay::BuildBanner(Node* root) {
  Node* banner = UiNode("Banner", root, {0, 0}, {1, 0}, {0, kBannerHeight / 2}, {0, kBannerHeight});
  AddButton(banner, AddImage(banner, nullptr, Color::FromBytes(255, 248, 232)),
            actions_.clickBanner);
  Node* edge = UiNode("Edge", banner, {0, 1}, {1, 1}, {0, -2}, {0, 4});
  AddImage(edge, nullptr, Color::FromBytes(230, 190, 120))->SetRaycastTarget(false);
  Node* tag = UiNode("Tag", banner, {0, 0.5f}, {0, 0.5f}, {100, 0}, {130, 70});
  AddImage(tag, "UI/btn_yellow", Color::White(), true)->SetRaycastTarget(false);
  AddText(Stretch("Text", tag), "广告", 36, Color::White());
  // The 220 taken off the width and the shift of 90 leave margins of 110 + 90 = 200 on the left
  // and 110 - 90 = 20 on the right. The tag ends at 100 + 65 = 165, so the text clears it.
  bannerLabel_ = AddText(UiNode("Label", banner, {0, 0}, {1, 1}, {90, 0}, {-220, 0}), "", 42,
                         Color::FromBytes(90, 70, 60));
  banner_ = banner;
  banner->SetActive(false);
}

void AdOverlay::ShowAdvert(const View& v) {
  EnsureBuilt();
  placement_->SetText(v.placement);
  caption_->SetText(v.rewarded ? "看完视频即可领取奖励" : "精彩推荐，点击了解更多");
  progress_->SetActive(v.rewarded);
  advert_->SetActive(true);
  advert_->SetAsLastSibling();
  UpdateAdvert(v);
}

// Does nothing before the overlay is built. The View alone decides the result, so the same elapsed
// time gives the same picture.
void AdOverlay::UpdateAdvert(const View& v) {
  if (!advert_) return;
  float left = std::max(0.0f, v.length - v.elapsed);
  // Rounds up, so 4.2 seconds left reads as 5 and the number reaches 0 only when the time is over.
  // At that point the next line hides the parent node, which takes the grey plate away along with
  // its text.
  countdown_->SetText(std::to_string(static_cast<int>(std::ceil(left))) + " 秒");
  countdown_->node()->parent()->SetActive(left > 0);
  closeBtn_->SetActive(v.closeShown);
  skipBtn_->SetActive(v.rewarded && !v.closeShown);
  // A length of zero counts as complete, which also avoids dividing by it.
  fill_->SetFillAmount(v.length > 0 ? std::min(1.0f, v.elapsed / v.length) : 1);
  // The picture bobs and sways, so the advert plainly runs.
  float t = v.elapsed;
  picture_->SetLocalEulerAngles({0, 0, 9 * std::sin(t * 3.1f)});
  float s = 1 + 0.07f * std::sin(t * 5.3f);
  picture_->SetLocalScale({s, s, 1});
  // The -10 repeats the resting position given to Picture in BuildAdvert, so change both together.
  picture_->rect()->SetAnchoredPosition({0, -10 + 24 * std::sin(t * 2.2f)});
}

void AdOverlay::HideAdvert() {
  if (advert_) advert_->SetActive(false);
}

void AdOverlay::SetBanner(bool shown, const std::string& placementId) {
  // Hiding a banner that was never built should not create the whole overlay.
  if (!shown && !banner_) return;
  EnsureBuilt();
  bannerLabel_->SetText("Tessaro 推荐  ·  " + placementId);
  banner_->SetActive(shown);
}

// Asks for the topmost hit instead of testing the strip's rectangle, so a point where something
// else lies over the banner does not count.
bool AdOverlay::OnBanner(Vec2 screen) const {
  Node* banner = banner_.get();
  if (!banner || !banner->activeInHierarchy()) return false;
  Node* hit = engine::EventSystem::RaycastTopmost(screen);
  return hit && hit->IsChildOf(banner);
}

}  // namespace rt
