// engine/ads.h: the ad-mediation SDK: start, rewarded videos, interstitials and the banner.
//
//   engine::Ads::events().rewardedClosed.Add([](const std::string& placement) { ... });
//   engine::Ads::Init(appKey);
//   if (engine::Ads::IsRewardedVideoReady()) engine::Ads::ShowRewardedVideo("GlobalReward");
//
// Rules:
// - Asynchronous, like a real SDK: every event is raised on a later frame, before game Update,
//   never from inside the call that caused it.
// - Nothing is ready before a successful Init; after it a rewarded video and an interstitial are
//   ready once they have loaded (`loadTime`, 0.5 s of unscaled time by default) and again after
//   each show. While offline nothing is ready.
// - Showing without an advert ready raises the matching "failed to show" event.
// - While a rewarded video or an interstitial covers the game, taps reach only the advert; a tap
//   on the banner reaches only the banner.
// - Subscriptions and state last for one engine run (a new engine starts a fresh SDK).
// - Main thread only.
//
// The desktop build answers with a stand-in that draws believable adverts on top of everything
// (headless runs lay them out but draw nothing, with the same timing and events). Tests and the
// driver's "ads" command script what the next advert does.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// A list of handlers, called in the order added. Removing during a call is safe.
template <class... Args>
class AdEvent {
 public:
  using Handler = std::function<void(Args...)>;
  int Add(Handler fn) {
    entries_.push_back(std::make_shared<Entry>(Entry{++lastId_, std::move(fn)}));
    return lastId_;
  }
  void Remove(int id) {
    std::erase_if(entries_, [id](const auto& e) { return e->id == id; });
  }
  void Clear() { entries_.clear(); }
  int count() const { return static_cast<int>(entries_.size()); }
  // Exceptions of a handler reach the caller (the stand-in reports them and goes on).
  void Invoke(Args... args) const {
    auto snapshot = entries_;
    for (auto& e : snapshot) e->fn(args...);
  }

 private:
  struct Entry {
    int id;
    Handler fn;
  };
  std::vector<std::shared_ptr<Entry>> entries_;
  int lastId_ = 0;
};

class Ads {
 public:
  // --- start -----------------------------------------------------------------------------------
  // An empty key, or one with spaces or characters outside printable ASCII, fails the start
  // (initFailed). The key is never logged.
  static void Init(const std::string& appKey);
  static bool isInitialized();
  static void SetDebugLogging(bool on);  // the SDK's own "[ads]" lines in the engine log
  static bool debugLogging();

  // --- rewarded video and interstitial -------------------------------------------------------
  static bool IsRewardedVideoReady();
  static void ShowRewardedVideo(const std::string& placement);
  static bool IsInterstitialReady();
  static void ShowInterstitial(const std::string& placement);

  // --- banner ----------------------------------------------------------------------------------
  enum class BannerSize { Standard };  // 320 x 50 points
  enum class BannerPosition { Top, Bottom };
  static void LoadBanner(const std::string& placementId, BannerSize size, BannerPosition position);
  // Displaying a banner that was never loaded does nothing.
  static void DisplayBanner(const std::string& placementId);
  static void HideBanner(const std::string& placementId);

  // --- events ----------------------------------------------------------------------------------
  // Text arguments are the placement, or an error text where the name says so.
  struct Events {
    AdEvent<> initSucceeded;
    AdEvent<const std::string&> initFailed;  // error
    AdEvent<bool> rewardedAvailabilityChanged;
    AdEvent<const std::string&> rewardedShown, rewardedStarted, rewardedEnded, rewardedRewarded,
        rewardedClosed, rewardedClicked;
    AdEvent<const std::string&> rewardedShowFailed;  // error
    AdEvent<bool> interstitialAvailabilityChanged;
    AdEvent<const std::string&> interstitialShown, interstitialClicked, interstitialClosed;
    AdEvent<const std::string&> interstitialShowFailed;                // error
    AdEvent<const std::string&> bannerLoaded, bannerClicked;           // placement id
    AdEvent<const std::string&, const std::string&> bannerLoadFailed;  // placement id, error
  };
  static Events& events();

  // --- the stand-in's script and record (tests and the driver) -------------------------------
  // What the next advert shown (of either kind) does. Unscripted adverts wait for the player:
  // a rewarded video earns its reward at the end of its length and closes on the close button
  // (or early, without the reward, on "skip"); an interstitial closes on its close button, which
  // appears after 2 s. A scripted advert plays its outcome by itself once its length has run.
  enum class Outcome {
    Reward,            // rewarded video: ended, rewarded, closed; interstitial: closed
    CloseEarly,        // closed before the reward
    FailShow,          // failed to show; nothing appears
    RewardAfterClose,  // ended, closed, and the reward only `lateRewardDelay` after the close
    DuplicateClose,    // as Reward, with a second "closed" on the next frame
  };
  static constexpr float kRewardedLength = 5.0f;      // unscaled seconds
  static constexpr float kInterstitialLength = 2.0f;  // until its close button appears
  static constexpr float kLoadTime = 0.5f;
  static constexpr float kLateRewardDelay = 0.3f;
  // `length` <= 0 keeps the default length of the advert's kind.
  static void ScriptNext(Outcome outcome, float length = 0);
  static void SetOffline(bool offline);
  static bool offline();
  static void SetLoadTime(float seconds);
  // Ends the advert on screen now, as scripted (unscripted: as a watched video or a closed card).
  // False when none is on screen.
  static bool FinishCurrent();

  enum class Kind { Rewarded, Interstitial };
  struct OnScreen {
    Kind kind;
    std::string placement;
    float remaining;  // unscaled seconds of its length left
    bool closeShown;
  };
  static std::optional<OnScreen> onScreen();  // none when no advert covers the game
  struct Show {
    Kind kind;
    std::string placement;
    std::string outcome;  // "rewarded", "closed_early", "closed", "failed", "reward_after_close",
                          // "duplicate_close"; "showing" while on screen
  };
  static std::vector<Show> history();  // the last 32 shows, oldest first
  static bool bannerShown();
  static std::string bannerId();  // the loaded banner's placement id, "" when none

  static const char* OutcomeName(Outcome outcome);  // "reward", "close_early", ...
  static bool ParseOutcome(const std::string& name, Outcome& out);
};

}  // namespace engine
