/*
 * Starts the advert SDK and, once it reports success, hands the rewarded, interstitial and banner
 * wrappers their ids. Control runs from Init through the SDK's two start events to OnInitSuccess
 * or OnInitError. A node that outlives scenes passes the unscaled frame time to the rewarded
 * wrapper. The single manager sits in a slot that can be emptied, so the frame node looks it up
 * afresh on each update.
 */
#include "platform/jh_ad_manager.h"

#include "engine/ads.h"
#include "engine/behaviour.h"
#include "engine/log.h"
#include "engine/time.h"
#include "platform/ad_reports.h"
#include "services/deployment_settings.h"
#include "services/game_utility.h"
#include "ui/loading_panels.h"

using engine::Ads;

namespace {

std::unique_ptr<JHADManager>& Slot() {
  static std::unique_ptr<JHADManager> instance;
  return instance;
}

// The wrappers' per-frame work, on a node that survives scene loads.
class JHADFrame : public engine::Behaviour {
 public:
  void Update() override {
    // The node can outlive the manager, so an empty slot is skipped; Instance() here would create
    // a manager that was never initialised.
    if (Slot()) Slot()->rewardAd.Update(engine::Time::unscaledDeltaTime());
  }
};

}  // namespace

JHADManager& JHADManager::Instance() {
  if (!Slot()) Slot() = std::make_unique<JHADManager>();
  return *Slot();
}

void JHADManager::ReleaseInstance() { Slot().reset(); }

void JHADManager::Init() {
  auto& e = Ads::events();
  // Subscribed before Ads::Init below, so an outcome reported during that call is not missed.
  e.initSucceeded.Add([this] { OnInitSuccess(); });
  e.initFailed.Add([this](const std::string& err) { OnInitError(err); });
  // One node per manager: a second would advance the late-reward wait twice per frame.
  if (!frameNode) {
    engine::Node* n = engine::Node::Create("[JHADManager]");
    n->DontDestroyOnLoad();
    n->AddBehaviour<JHADFrame>();
    frameNode = n;
  }
  // Every later loading screen shows the banner again.
  Lumo::LoadingPanel::SetStartHook([] { JHADManager::Instance().bannerAd.Show(); });
  GameUtility::Native::RequestAppTracking();
  Ads::Init(Lumo::DeploymentSettings::Get().adAppKey);
}

void JHADManager::OnInitSuccess() {
  engine::Log::Info(std::string("isInitOnSuccess ") + jh_ads::Flag(Ads::isInitialized()));
  Ads::SetDebugLogging(engine::Log::enabled());
  rewardAd.Init(rewardId);
  intersAd.Init(intersId);
  bannerAd.Init(bannerId);
  bannerAd.Show();
}

void JHADManager::OnInitError(const std::string& _error) {
  engine::Log::Error(std::string("isInitOnError ") + jh_ads::Flag(Ads::isInitialized()) + " " +
                     _error);
}

void JHBannerAd::Init(const std::string& _id) {
  bannerId = _id;
  auto& e = Ads::events();
  e.bannerLoaded.Add([](const std::string& id) { engine::Log::Info("banner loaded: " + id); });
  e.bannerLoadFailed.Add([](const std::string& id, const std::string& err) {
    engine::Log::Warning("banner failed to load: " + id + " " + err);
  });
  e.bannerClicked.Add([](const std::string& id) { engine::Log::Info("banner clicked: " + id); });
  LoadBanner();
}

void JHBannerAd::LoadBanner() {
  Ads::LoadBanner(bannerId, Ads::BannerSize::Standard, Ads::BannerPosition::Bottom);
}

void JHBannerAd::Show() {
  // A loading screen may call this before the SDK has started; the id stays empty until Init.
  if (!bannerId.empty()) Ads::DisplayBanner(bannerId);
}

void JHBannerAd::Hide() {
  if (!bannerId.empty()) Ads::HideBanner(bannerId);
}
