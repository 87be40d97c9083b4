// platform/jh_inters_ad.h: the interstitial between levels, and the switch that removes it.
//
// Rules:
// - `Show(callback)`: the callback, when given, runs exactly once: when the interstitial is over
//   or failed to show, or at once when none is shown (removed or none ready). A repeated
//   "closed" from the SDK, or an event while no show waits, does nothing.
// - The music is silent while the interstitial covers the game (one advert mute of the audio
//   manager); the player's music switch is never read or written here.
// - Removed interstitials (`RemoveAd()`, kept in the preference "isRemovedIntersAd") show
//   nothing and report nothing. The event subscriptions are decided once, at Init.
// - Reports "show_inters_ad", "no_inters_ad", "success_inters_ad", "fail_inters_ad" with
//   "reason", "click_inters_ad".
// - Main thread only.
#pragma once

#include <functional>
#include <string>

class JHIntersAd {
 public:
  static constexpr const char* kRemovedKey = "isRemovedIntersAd";

  void Init(const std::string& _name);
  bool IsLoaded() const;  // false while removed
  void Show(std::function<void()> _interstitialCallback = nullptr);
  void RemoveAd();
  bool IsRemoved() const { return isRemoved == 1; }
  bool IsShowing() const { return pending; }

 private:
  void InterstitialAdAvailabilityChangedEvent(bool _available);
  void InterstitialAdShowEvent(const std::string& _placement);
  void InterstitialAdShowFaiedEvent(const std::string& _error);
  void InterstitialAdClickedEvent(const std::string& _placement);
  void InterstitialAdClosedEvent(const std::string& _placement);
  void Complete();

  std::string sceneName;
  std::function<void()> interstitialCallback;
  int isRemoved = 0;
  bool pending = false;  // handed to the SDK; the callback has not run yet
  bool muted = false;
};
