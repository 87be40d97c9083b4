// runtime/sdk/ad_overlay.h: what the ad stand-in puts on screen: the full-screen advert (a
// rewarded video or an interstitial card) and the banner strip, on a canvas above everything.
//
// The overlay is made of ordinary UI nodes (one root that survives scene loads), so the window
// and headless screenshots draw it and the driver can find and tap its buttons:
//   "[Ads]/Advert/btnClose", "[Ads]/Advert/btnSkip", "[Ads]/Advert/Card", "[Ads]/Banner".
#pragma once

#include <functional>
#include <string>

#include "engine/math.h"
#include "engine/node.h"
#include "engine/object.h"

namespace engine {
class Text;
class UiImage;
}  // namespace engine

namespace rt {

class AdOverlay {
 public:
  struct Actions {
    std::function<void()> close, skip, clickAdvert, clickBanner;
  };
  static constexpr const char* kRootName = "[Ads]";

  explicit AdOverlay(Actions actions) : actions_(std::move(actions)) {}

  struct View {
    bool rewarded = true;  // false: interstitial card
    std::string placement;
    float length = 0, elapsed = 0;
    bool closeShown = false;
  };
  void ShowAdvert(const View& v);
  void UpdateAdvert(const View& v);  // countdown, progress, the moving picture
  void HideAdvert();
  void SetBanner(bool shown, const std::string& placementId);

  // The pointer at `screen` would land on the banner strip.
  bool OnBanner(engine::Vec2 screen) const;

 private:
  void EnsureBuilt();
  void BuildAdvert(engine::Node* root);
  void BuildBanner(engine::Node* root);

  Actions actions_;
  engine::Ref<engine::Node> root_, advert_, banner_, picture_, closeBtn_, skipBtn_, progress_;
  engine::Ref<engine::Text> title_, placement_, countdown_, bannerLabel_, caption_;
  engine::Ref<engine::UiImage> fill_;
};

}  // namespace rt
