/*
 * Runs one rewarded video at a time and turns the SDK's separate rewarded and closed events, which
 * may come in either order, into a single yes or no. Show stores the completion and sets the
 * pending flag; the handlers record the reward, start the late-reward wait or end the show. Update
 * advances that wait frame by frame. These outcomes meet in Complete, which resets the state
 * before it calls back.
 */
#include "platform/jh_reward_ad.h"

#include "engine/ads.h"
#include "engine/log.h"
#include "platform/ad_reports.h"
#include "ui/alert_manager.h"

using engine::Ads;

void JHRewardAd::Init(const std::string& _name) {
  sceneName = _name;
  auto& e = Ads::events();
  e.rewardedAvailabilityChanged.Add([this](bool a) { RewardedVideoAvailabilityChangedEvent(a); });
  e.rewardedShown.Add([this](const std::string& p) { RewardedVideoAdShowEvent(p); });
  e.rewardedClicked.Add([this](const std::string& p) { RewardedVideoClickedEvent(p); });
  e.rewardedClosed.Add([this](const std::string& p) { RewardedVideoAdClosedEvent(p); });
  e.rewardedStarted.Add([](const std::string&) {});
  e.rewardedEnded.Add([](const std::string&) {});
  e.rewardedShowFailed.Add([this](const std::string& err) { RewardedVideoAdShowFailedEvent(err); });
  e.rewardedRewarded.Add([this](const std::string& p) { RewardedVideoAdRewardedEvent(p); });
}

bool JHRewardAd::IsLoaded() const { return Ads::IsRewardedVideoReady(); }

void JHRewardAd::Show(std::function<void(bool)> _closeRewardAdCallback) {
  if (pending) {
    // One show at a time: the waiting one keeps its completion, this one gets its answer now.
    engine::Log::Warning("reward ad already showing");
    if (_closeRewardAdCallback) _closeRewardAdCallback(false);
    return;
  }
  closeRewardAdCallback = std::move(_closeRewardAdCallback);
  isReward = false;
  lateWait = -1;
  if (Ads::IsRewardedVideoReady()) {
    // The state is set before the SDK is asked, since the handlers ignore a reward, a close or a
    // failure while pending is false.
    jh_ads::PushMute();
    muted = true;
    pending = true;
    Ads::ShowRewardedVideo(sceneName);
    jh_ads::Report("show_reward_ad");
    return;
  }
  engine::Log::Warning("reward ad not ready");
  jh_ads::Report("no_reward_ad");
  pending = true;
  // No mute was taken on this path, so the release inside Complete does nothing.
  Complete(false);
}

void JHRewardAd::Show(std::function<void()> _callback) {
  if (!IsLoaded()) {
    Lumo::AlertManager::Instance().ShowLan("noads", 1.6f);
    return;
  }
  // A false answer is dropped here, including the immediate one given when another show is already
  // waiting.
  Show([_callback = std::move(_callback)](bool watched) {
    if (watched && _callback) _callback();
  });
}

void JHRewardAd::Update(float _unscaledDeltaTime) {
  // Negative both when idle and while the video is on screen, so time counts only after an
  // unrewarded close. With frames of 0.4 s the wait reads 0.4, 0.8, then 1.2, and that third frame
  // answers false.
  if (lateWait < 0) return;
  lateWait += _unscaledDeltaTime;
  if (lateWait >= kLateRewardWait) Complete(false);
}

void JHRewardAd::RewardedVideoAvailabilityChangedEvent(bool _available) {
  engine::Log::Info(std::string("++++++++RewardedVideoAvailabilityChangedEvent:") +
                    jh_ads::Flag(_available));
}

void JHRewardAd::RewardedVideoAdShowEvent(const std::string& _placement) {
  engine::Log::Info("++++++++RewardedVideoAdShowEvent:" + _placement);
}

void JHRewardAd::RewardedVideoAdRewardedEvent(const std::string&) {
  if (!pending) return;
  jh_ads::Report("success_reward_ad");
  isReward = true;
  if (lateWait >= 0) Complete(true);  // the video had already closed
}

void JHRewardAd::RewardedVideoAdClosedEvent(const std::string& _placement) {
  engine::Log::Info("++++++++RewardedVideoAdClosedEvent:" + _placement);
  // A repeated close during the wait must not set it back to zero, which would lengthen it.
  if (!pending || lateWait >= 0) return;
  if (isReward) {
    Complete(true);
    return;
  }
  // The video is gone, so the music comes back; the answer waits a moment for a late reward.
  ReleaseMute();
  lateWait = 0;
}

void JHRewardAd::RewardedVideoAdShowFailedEvent(const std::string& _error) {
  if (!pending) return;
  jh_ads::Report("fail_reward_ad", "reason", _error);
  ReleaseMute();
  Complete(false);
}

void JHRewardAd::RewardedVideoClickedEvent(const std::string&) {
  if (pending) jh_ads::Report("click_reward_ad");
}

void JHRewardAd::Complete(bool _rewarded) {
  // Cleared before the callback runs, so that the callback may start another show.
  pending = false;
  lateWait = -1;
  std::function<void(bool)> callback = std::move(closeRewardAdCallback);
  closeRewardAdCallback = nullptr;
  // The sound comes back first: the advert mute silences effects too, and the prop that the
  // reward buys plays its sound.
  ReleaseMute();
  if (callback) callback(_rewarded);
}

void JHRewardAd::ReleaseMute() {
  // The flag pairs one PopMute with one PushMute, although a late or failed show reaches this
  // method twice.
  if (!muted) return;
  muted = false;
  jh_ads::PopMute();
}
