/*
 * Shows one interstitial at a time and gives control back to the caller through a single stored
 * callback. Show hands the placement to the SDK and sets the pending flag; the SDK's later closed
 * or failed event leads to Complete, which clears the flag, gives back the mute and runs the
 * callback. Handlers that report or complete a show test the pending flag first, so stray events
 * change nothing.
 */
#include "platform/jh_inters_ad.h"

#include "engine/ads.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "platform/ad_reports.h"

using engine::Ads;

void JHIntersAd::Init(const std::string& _name) {
  sceneName = _name;
  isRemoved = engine::Prefs::GetInt(kRemovedKey, 0);
  if (isRemoved == 1) return;
  auto& e = Ads::events();
  e.interstitialAvailabilityChanged.Add(
      [this](bool a) { InterstitialAdAvailabilityChangedEvent(a); });
  e.interstitialShown.Add([this](const std::string& p) { InterstitialAdShowEvent(p); });
  e.interstitialShowFailed.Add(
      [this](const std::string& err) { InterstitialAdShowFaiedEvent(err); });
  e.interstitialClicked.Add([this](const std::string& p) { InterstitialAdClickedEvent(p); });
  e.interstitialClosed.Add([this](const std::string& p) { InterstitialAdClosedEvent(p); });
}

bool JHIntersAd::IsLoaded() const { return !IsRemoved() && Ads::IsInterstitialReady(); }

void JHIntersAd::Show(std::function<void()> _interstitialCallback) {
  if (IsRemoved() || pending) {
    // Removed, or one is on screen already: nothing more is shown.
    if (_interstitialCallback) _interstitialCallback();
    return;
  }
  if (Ads::IsInterstitialReady()) {
    // The callback, the mute and both flags are in place before the SDK is called: an event
    // delivered inside that call would otherwise be dropped and leave the show waiting.
    interstitialCallback = std::move(_interstitialCallback);
    jh_ads::PushMute();
    muted = true;
    pending = true;
    Ads::ShowInterstitial(sceneName);
    jh_ads::Report("show_inters_ad");
    return;
  }
  engine::Log::Warning("interstitial ad not ready");
  jh_ads::Report("no_inters_ad");
  if (_interstitialCallback) _interstitialCallback();
}

void JHIntersAd::RemoveAd() {
  // Takes effect for the next Show; one already on screen still completes, because the handlers
  // test pending and not this value.
  isRemoved = 1;
  engine::Prefs::SetInt(kRemovedKey, 1);
}

void JHIntersAd::InterstitialAdAvailabilityChangedEvent(bool _available) {
  engine::Log::Info(std::string("Interstitial ad can show :") + jh_ads::Flag(_available));
}

void JHIntersAd::InterstitialAdShowEvent(const std::string&) {
  if (pending) jh_ads::Report("success_inters_ad");
}

void JHIntersAd::InterstitialAdShowFaiedEvent(const std::string& _error) {
  if (!pending) return;
  jh_ads::Report("fail_inters_ad", "reason", _error);
  Complete();
}

void JHIntersAd::InterstitialAdClickedEvent(const std::string&) {
  if (pending) jh_ads::Report("click_inters_ad");
}

void JHIntersAd::InterstitialAdClosedEvent(const std::string&) {
  if (pending) Complete();
}

void JHIntersAd::Complete() {
  pending = false;
  if (muted) {
    muted = false;
    jh_ads::PopMute();
  }
  // Taken out before it runs, so a callback that calls Show again can store its own without having
  // it cleared here.
  std::function<void()> callback = std::move(interstitialCallback);
  interstitialCallback = nullptr;
  if (callback) callback();
}
