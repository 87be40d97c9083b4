// platform/jh_ad_manager.h: the game's adverts: starts the ad SDK and owns one wrapper per form.
//
//   JHADManager::Instance().Init();                        // the game manager, before its first
//   frame JHADManager::Instance().rewardAd.Show([] { ... });      // a prop or the revive
//   JHADManager::Instance().intersAd.Show();                // after a level result
//
// Rules:
// - Init starts the SDK with the deployment's ad app key (never logged). After a successful
//   start the wrappers are initialised with their placements and the banner is shown; after a
//   failed one nothing is (no retry: no adverts for the run).
// - The manager lives for the whole run; ReleaseInstance() gives a restarted engine (tests) a
//   fresh one.
// - Main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/node.h"
#include "engine/object.h"
#include "platform/jh_inters_ad.h"
#include "platform/jh_reward_ad.h"

class JHBannerAd {
 public:
  // Stores the id, listens to the banner's events and loads it.
  void Init(const std::string& _id);
  void LoadBanner();
  void Show();
  void Hide();
  const std::string& BannerId() const { return bannerId; }

 private:
  std::string bannerId;
};

class JHADManager {
 public:
  static constexpr const char* rewardId = "GlobalReward";
  static constexpr const char* intersId = "GlobalInters";

  static JHADManager& Instance();
  static void ReleaseInstance();

  void Init();
  void OnInitSuccess();
  void OnInitError(const std::string& _error);

  JHIntersAd intersAd;
  JHRewardAd rewardAd;
  JHBannerAd bannerAd;
  std::string bannerId = "12192";

 private:
  engine::Ref<engine::Node> frameNode;  // drives the rewarded video's wait for a late reward
};
