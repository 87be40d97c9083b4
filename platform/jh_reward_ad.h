// platform/jh_reward_ad.h: the rewarded video that buys every prop and the revive.
//
//   JHADManager::Instance().rewardAd.Show([] { GameCtrl::Instance()->Tip(); });  // panels
//   JHADManager::Instance().rewardAd.Show([](bool watched) { ... });             // completion
//
// Rules:
// - Every show completes exactly once: true when the video was watched to its reward, false in
//   every other outcome (closed early, failed to show, none ready). The completion is taken out
//   before it runs, so a repeated "closed" from the SDK, or an event while no show waits, does
//   nothing.
// - A reward the SDK reports after "closed" still counts when it comes within 1 s of unscaled
//   time; only then is the answer false.
// - The music is silent while the video covers the game: one advert mute of the audio manager
//   is held from just before the SDK is asked until the video is gone. The player's music switch
//   is never read or written here.
// - A second Show while one is waiting answers false at once and leaves the first alone (the
//   panels ignore prop taps while `IsShowing()`).
// - Every step is reported to analytics ("show_reward_ad", "no_reward_ad", "success_reward_ad",
//   "fail_reward_ad" with "reason", "click_reward_ad").
// - Main thread only; the SDK delivers its events there.
#pragma once

#include <functional>
#include <string>

class JHRewardAd {
 public:
  static constexpr float kLateRewardWait = 1.0f;  // unscaled seconds

  // The placement of every show; subscribes to the SDK's rewarded-video events.
  void Init(const std::string& _name);
  bool IsLoaded() const;
  void Show(std::function<void(bool)> _closeRewardAdCallback);
  // The panels' form: `_callback` runs only after a reward; with no video ready the player is
  // told so ("noads") and nothing else happens.
  void Show(std::function<void()> _callback);
  // A show is waiting for its answer.
  bool IsShowing() const { return pending; }
  const std::string& SceneName() const { return sceneName; }

  // Called every frame by the manager: the wait for a late reward.
  void Update(float _unscaledDeltaTime);

 private:
  void RewardedVideoAvailabilityChangedEvent(bool _available);
  void RewardedVideoAdShowEvent(const std::string& _placement);
  void RewardedVideoAdRewardedEvent(const std::string& _placement);
  void RewardedVideoAdClosedEvent(const std::string& _placement);
  void RewardedVideoAdShowFailedEvent(const std::string& _error);
  void RewardedVideoClickedEvent(const std::string& _placement);
  // Ends the show: the completion is taken out, then called.
  void Complete(bool _rewarded);
  void ReleaseMute();

  std::string sceneName;
  std::function<void(bool)> closeRewardAdCallback;
  bool isReward = false;
  bool pending = false;  // asked the SDK; the completion has not run yet
  bool muted = false;    // this show holds an advert mute
  float lateWait = -1;   // >= 0: closed without a reward, waiting that long so far
};
