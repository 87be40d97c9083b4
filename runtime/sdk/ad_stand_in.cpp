// The desktop stand-in for the ad-mediation SDK: adverts with believable timing, scriptable
// outcomes, and events that arrive a frame later as a real SDK's would.
#include "runtime/sdk/ad_stand_in.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <optional>

#include "engine/ads.h"
#include "engine/driver.h"
#include "engine/input.h"
#include "engine/log.h"
#include "runtime/core/frame_state.h"
#include "runtime/core/world.h"
#include "runtime/sdk/ad_overlay.h"

namespace rt::ads {

using engine::Ads;
using Kind = Ads::Kind;
using Outcome = Ads::Outcome;

namespace {

// Only the newest 32 shows are kept; Record drops the oldest and SetOutcome allows for the gap.
constexpr size_t kHistory = 32;

// An advert that loads after a while and is gone once shown.
struct Inventory {
  bool ready = false;
  // Zero still counts as loading, so a load time of 0 becomes ready on the next RunInventory
  // instead of never.
  float loading = -1;  // seconds until ready; < 0: not loading
};

// One advert from Begin to Close. The flags ended and rewarded record which events have already
// been raised, so that EarnReward can run every frame without repeating them.
struct Current {
  Kind kind;
  std::string placement;
  Outcome outcome = Outcome::Reward;
  bool scripted = false;
  float length = 0, elapsed = 0;
  bool ended = false, rewarded = false, closeShown = false;
  size_t show = 0;  // index into the history (counted from the first show ever)
};

struct LateReward {
  float left;
  std::string placement;
};

struct Script {
  Outcome outcome;
  float length;
};

struct Sdk {
  Ads::Events events;
  bool initialised = false;
  bool debug = false;
  bool offline = false;
  float loadTime = Ads::kLoadTime;
  Inventory rewarded, interstitial;
  std::optional<Script> next;
  std::optional<Current> current;
  std::optional<LateReward> late;
  // Carries the previous frame's cover over, so that the tap which closes an advert is still
  // withheld after current is empty.
  bool covering = false;  // an advert covered the game at this frame's input
  std::deque<Ads::Show> history;
  size_t showsEver = 0;
  std::string bannerId;
  bool bannerLoaded = false, bannerShown = false;
  // Events wait for the next Tick; `later` ones one Tick more.
  std::vector<std::function<void()>> due, later;
  std::unique_ptr<AdOverlay> overlay;
};

Sdk& sdk() {
  static Sdk s;
  return s;
}

void DebugLog(const std::string& line) {
  if (sdk().debug) engine::Log::Info("[ads] " + line);
}

// Arguments are stored by value because the caller's strings may be gone by the next Tick. The
// event is looked up on delivery, so a handler added after the call but before that Tick still
// hears it.
template <class... Args, class... Given>
void Raise(engine::AdEvent<Args...> Ads::Events::*event, Given... args) {
  sdk().due.push_back([event, args...] { (sdk().events.*event).Invoke(args...); });
}
template <class... Args, class... Given>
void RaiseLater(engine::AdEvent<Args...> Ads::Events::*event, Given... args) {
  sdk().later.push_back([event, args...] { (sdk().events.*event).Invoke(args...); });
}

Inventory& InventoryOf(Kind k) { return k == Kind::Rewarded ? sdk().rewarded : sdk().interstitial; }
void Reload(Kind k) {
  Inventory& inv = InventoryOf(k);
  inv.ready = false;
  inv.loading = sdk().loadTime;
}

// Only queues the event; the caller changes the inventory itself.
void Availability(Kind k, bool ready) {
  if (k == Kind::Rewarded)
    Raise(&Ads::Events::rewardedAvailabilityChanged, ready);
  else
    Raise(&Ads::Events::interstitialAvailabilityChanged, ready);
}

// Returns the show's number counted from the first ever, which stays valid while old entries drop
// off the front of the deque.
size_t Record(Kind k, const std::string& placement, const std::string& outcome) {
  Sdk& s = sdk();
  s.history.push_back({k, placement, outcome});
  if (s.history.size() > kHistory) s.history.pop_front();
  return s.showsEver++;
}
void SetOutcome(size_t show, const std::string& outcome) {
  Sdk& s = sdk();
  // With 40 shows ever and 32 kept, first is 8: show 10 is history[2], and show 5 has been
  // dropped, so its outcome is ignored.
  size_t first = s.showsEver - s.history.size();
  if (show >= first) s.history[show - first].outcome = outcome;
}

AdOverlay::View ViewOf(const Current& c) {
  return {c.kind == Kind::Rewarded, c.placement, c.length, c.elapsed, c.closeShown};
}

// The advert on screen goes away; `outcome` names how it ended in the record.
void Close(const std::string& outcome) {
  Sdk& s = sdk();
  if (!s.current) return;
  // Copied because the reset destroys the advert, and the record, the event and the reload below
  // still need its kind and placement.
  Current c = *s.current;
  s.current.reset();
  if (s.overlay) s.overlay->HideAdvert();
  SetOutcome(c.show, outcome);
  DebugLog("closed " + c.placement + " (" + outcome + ")");
  if (c.kind == Kind::Rewarded)
    Raise(&Ads::Events::rewardedClosed, c.placement);
  else
    Raise(&Ads::Events::interstitialClosed, c.placement);
  // Begin left the loading stopped, so this is where the next advert of this kind starts to load.
  Reload(c.kind);
}

// Raises ended before rewarded, each once per advert. An unscripted advert comes through here
// every frame after its length has run, until the player closes it.
void EarnReward(Current& c) {
  if (!c.ended) {
    c.ended = true;
    Raise(&Ads::Events::rewardedEnded, c.placement);
  }
  if (!c.rewarded) {
    c.rewarded = true;
    Raise(&Ads::Events::rewardedRewarded, c.placement);
  }
  c.closeShown = true;
}

// Plays the advert's outcome to its end (its length has run, or the driver said "finish").
void PlayOut() {
  // Needs an advert on screen; RunCurrent and FinishCurrent check that first. Close destroys what
  // c refers to, so the placement is copied before it wherever it is used afterwards.
  Sdk& s = sdk();
  Current& c = *s.current;
  if (c.kind == Kind::Interstitial) {
    if (c.outcome == Outcome::DuplicateClose) {
      std::string p = c.placement;
      Close("duplicate_close");
      // Close queued the first closed event for the next Tick; this one arrives a Tick after that,
      // so the game sees two separate closes.
      RaiseLater(&Ads::Events::interstitialClosed, p);
      return;
    }
    Close(c.outcome == Outcome::CloseEarly ? "closed_early" : "closed");
    return;
  }
  switch (c.outcome) {
    case Outcome::CloseEarly:
      Close("closed_early");
      break;
    case Outcome::RewardAfterClose: {
      std::string p = c.placement;
      if (!c.ended) Raise(&Ads::Events::rewardedEnded, p);
      Close("reward_after_close");
      // Set after Close, so the game hears ended and closed first. Tick then counts the delay down
      // and raises the reward.
      s.late = LateReward{Ads::kLateRewardDelay, p};
      break;
    }
    case Outcome::DuplicateClose: {
      EarnReward(c);
      std::string p = c.placement;
      Close("duplicate_close");
      RaiseLater(&Ads::Events::rewardedClosed, p);
      break;
    }
    default:
      EarnReward(c);
      Close("rewarded");
  }
}

void RunCurrent(float dt) {
  Sdk& s = sdk();
  if (!s.current) return;
  Current& c = *s.current;
  c.elapsed += dt;
  if (c.elapsed >= c.length) {
    if (c.scripted) {
      // PlayOut has closed the advert, so c no longer refers to anything and the overlay update
      // below must be skipped.
      PlayOut();
      return;
    }
    // Unscripted: the player closes it.
    if (c.kind == Kind::Rewarded)
      EarnReward(c);
    else
      c.closeShown = true;
  }
  if (s.overlay) s.overlay->UpdateAdvert(ViewOf(c));
}

void RunInventory(Kind k, float dt) {
  Inventory& inv = InventoryOf(k);
  // Being offline pauses a load without resetting it. A negative value means that nothing is
  // loading.
  if (!sdk().initialised || sdk().offline || inv.loading < 0) return;
  inv.loading -= dt;
  if (inv.loading > 0) return;
  inv.loading = -1;
  inv.ready = true;
  DebugLog(std::string(k == Kind::Rewarded ? "rewarded video" : "interstitial") + " loaded");
  Availability(k, true);
}

// Taps that belong to an advert never reach the game.
void KeepTapsFromTheGame() {
  Sdk& s = sdk();
  InputState& in = InputNow();
  bool covered = s.covering || s.current.has_value();
  s.covering = s.current.has_value();
  // The banner is asked about only for a fresh press with no advert in the way, so the raycast
  // does not run every frame.
  bool onBanner = !covered && in.down[0] && s.overlay && s.overlay->OnBanner(in.position);
  if (!covered && !onBanner) return;
  // Presses and releases only: the held state must stay, or the release would never come.
  in.down.fill(false);
  in.up.fill(false);
}

// Either shows an advert or records a failed show and raises its event. Refusals for a running
// advert or an empty inventory come before the script is taken, so a scripted outcome waits for
// the next show that gets through.
void Begin(Kind k, const std::string& placement) {
  Sdk& s = sdk();
  auto failed = [&](const std::string& error) {
    Record(k, placement, "failed");
    DebugLog("show failed: " + error);
    if (k == Kind::Rewarded)
      Raise(&Ads::Events::rewardedShowFailed, error);
    else
      Raise(&Ads::Events::interstitialShowFailed, error);
  };
  if (s.current) return failed("another advert is showing");
  Inventory& inv = InventoryOf(k);
  if (!s.initialised || s.offline || !inv.ready)
    return failed(k == Kind::Rewarded ? "no rewarded video available"
                                      : "no interstitial available");
  std::optional<Script> script = s.next;
  s.next.reset();
  Reload(k);
  // Reload is used here to clear ready; its timer is stopped again because Close restarts it.
  inv.loading = -1;  // the next one loads once this one is over
  Availability(k, false);
  if (script && script->outcome == Outcome::FailShow) {
    // A show that fails here never reaches Close, so the next load has to start now.
    Reload(k);
    return failed("the advert could not play");
  }

  Current c{k, placement};
  c.scripted = script.has_value();
  if (script) c.outcome = script->outcome;
  float fallback = k == Kind::Rewarded ? Ads::kRewardedLength : Ads::kInterstitialLength;
  // A scripted length of 0 stands for the usual length of that kind, not for an advert that ends
  // at once.
  c.length = script && script->length > 0 ? script->length : fallback;
  c.show = Record(k, placement, "showing");
  DebugLog("showing " + placement);
  if (k == Kind::Rewarded) {
    Raise(&Ads::Events::rewardedShown, placement);
    Raise(&Ads::Events::rewardedStarted, placement);
  } else {
    Raise(&Ads::Events::interstitialShown, placement);
  }
  s.current = c;
  // Set here as well as in Tick, so an advert that opens and closes between two Ticks still
  // withholds that frame's taps.
  s.covering = true;
  if (s.overlay) s.overlay->ShowAdvert(ViewOf(c));
}

// Keys are issued by the ad service; the stand-in only turns away what no service would issue.
bool ValidKey(const std::string& key) {
  // Accepts printable ASCII without spaces, so "abc1" passes while "abc 1" and an empty key do
  // not.
  return !key.empty() && std::all_of(key.begin(), key.end(),
                                     [](unsigned char ch) { return ch > ' ' && ch <= '~'; });
}

engine::Json State() {
  Sdk& s = sdk();
  engine::Json shows = engine::Json::array();
  for (const Ads::Show& sh : s.history)
    shows.push_back({{"kind", sh.kind == Kind::Rewarded ? "rewarded" : "interstitial"},
                     {"placement", sh.placement},
                     {"outcome", sh.outcome}});
  engine::Json onScreen = nullptr;
  if (auto c = Ads::onScreen())
    onScreen = {{"kind", c->kind == Kind::Rewarded ? "rewarded" : "interstitial"},
                {"placement", c->placement},
                {"remaining", c->remaining},
                {"close_shown", c->closeShown}};
  engine::Json next = nullptr;
  if (s.next) next = {{"outcome", Ads::OutcomeName(s.next->outcome)}, {"length", s.next->length}};
  return {{"initialised", s.initialised},
          {"offline", s.offline},
          {"rewarded_ready", Ads::IsRewardedVideoReady()},
          {"interstitial_ready", Ads::IsInterstitialReady()},
          {"banner_shown", s.bannerShown},
          {"banner", s.bannerId},
          {"on_screen", onScreen},
          {"next", next},
          {"shows", shows}};
}

}  // namespace

// Drops everything, including the game's event handlers, the script and the history, and then
// makes a new overlay. The four callbacks are matched by position to close, skip, clickAdvert and
// clickBanner. They read the state at the moment of the tap, so a tap with no advert on screen
// does nothing.
void Reset() {
  Sdk& s = sdk();
  s = Sdk{};
  s.overlay = std::make_unique<AdOverlay>(AdOverlay::Actions{
      [] {
        if (sdk().current && sdk().current->closeShown)
          Close(sdk().current->rewarded ? "rewarded" : "closed");
      },
      [] {
        // Skipping counts only before the reward is earned; after that the close button ends the
        // advert as rewarded.
        if (sdk().current && sdk().current->kind == Kind::Rewarded && !sdk().current->rewarded)
          Close("closed_early");
      },
      [] {
        if (!sdk().current) return;
        if (sdk().current->kind == Kind::Rewarded)
          Raise(&Ads::Events::rewardedClicked, sdk().current->placement);
        else
          Raise(&Ads::Events::interstitialClicked, sdk().current->placement);
      },
      [] {
        if (sdk().bannerShown) Raise(&Ads::Events::bannerClicked, sdk().bannerId);
      }});
}

// Delivers what earlier calls queued and then advances the clocks, so an event raised by the steps
// after the delivery waits for the next Tick.
void Tick(float dt) {
  Sdk& s = sdk();
  KeepTapsFromTheGame();
  // The queue is moved out before the handlers run. A handler may show another advert and so raise
  // more events, which would otherwise grow the vector being looped over; they go into the new
  // queue instead.
  std::vector<std::function<void()>> now = std::move(s.due);
  s.due = std::move(s.later);
  s.later.clear();
  for (auto& event : now) {
    // Caught one by one, so a handler that throws does not keep the remaining events from being
    // delivered.
    try {
      event();
    } catch (...) {
      engine::World::ReportException("ads event handler");
    }
  }
  if (s.late && (s.late->left -= dt) <= 0) {
    Raise(&Ads::Events::rewardedRewarded, s.late->placement);
    s.late.reset();
  }
  RunInventory(Kind::Rewarded, dt);
  RunInventory(Kind::Interstitial, dt);
  RunCurrent(dt);
}

// The keys are applied in the order ready, next, finish. With both next and finish in one request,
// finish ends the advert now on screen and the script waits for the following show. The reply is
// the state after all of them.
engine::Json DriverCommand(const engine::Json& request) {
  if (request.contains("ready")) {
    if (!request["ready"].is_boolean()) throw engine::DriverError("\"ready\" takes true or false");
    Ads::SetOffline(!request["ready"].get<bool>());
  }
  if (request.contains("next")) {
    Outcome o;
    if (!request["next"].is_string() || !Ads::ParseOutcome(request["next"].get<std::string>(), o))
      throw engine::DriverError(
          "\"next\" is one of reward, close_early, fail_show, reward_after_close, "
          "duplicate_close");
    float length = 0;
    if (request.contains("length")) {
      if (!request["length"].is_number() || request["length"].get<double>() < 0)
        throw engine::DriverError("\"length\" takes seconds (a number >= 0)");
      length = request["length"].get<float>();
    }
    Ads::ScriptNext(o, length);
  }
  if (request.contains("finish")) {
    if (request["finish"] != true) throw engine::DriverError("\"finish\" takes true");
    if (!Ads::FinishCurrent()) throw engine::DriverError("no advert on screen");
  }
  return State();
}

}  // namespace rt::ads

namespace engine {

using rt::ads::sdk;

// The result arrives as an event on the next Tick. A second call with a valid key changes nothing
// and raises nothing, so it does not restart the loads.
void Ads::Init(const std::string& appKey) {
  // The key is never logged: it only says which account the adverts are paid to.
  if (!rt::ads::ValidKey(appKey)) {
    rt::ads::Raise(&Events::initFailed, std::string("the app key is missing or malformed"));
    return;
  }
  if (sdk().initialised) return;
  sdk().initialised = true;
  rt::ads::Raise(&Events::initSucceeded);
  rt::ads::Reload(Kind::Rewarded);
  rt::ads::Reload(Kind::Interstitial);
}
bool Ads::isInitialized() { return sdk().initialised; }
void Ads::SetDebugLogging(bool on) { sdk().debug = on; }
bool Ads::debugLogging() { return sdk().debug; }

bool Ads::IsRewardedVideoReady() {
  return sdk().initialised && !sdk().offline && sdk().rewarded.ready;
}
void Ads::ShowRewardedVideo(const std::string& placement) {
  rt::ads::Begin(Kind::Rewarded, placement);
}
bool Ads::IsInterstitialReady() {
  return sdk().initialised && !sdk().offline && sdk().interstitial.ready;
}
void Ads::ShowInterstitial(const std::string& placement) {
  rt::ads::Begin(Kind::Interstitial, placement);
}

// Size and position are ignored, since the overlay has one fixed strip at the bottom. Loading
// shows nothing yet; DisplayBanner does that, and only for the id stored here.
void Ads::LoadBanner(const std::string& placementId, BannerSize, BannerPosition) {
  auto& s = sdk();
  if (!s.initialised || s.offline || placementId.empty()) {
    rt::ads::Raise(&Events::bannerLoadFailed, placementId,
                   std::string(placementId.empty() ? "no placement id"
                               : s.offline         ? "offline"
                                                   : "the SDK is not started"));
    return;
  }
  s.bannerId = placementId;
  s.bannerLoaded = true;
  rt::ads::Raise(&Events::bannerLoaded, placementId);
}
void Ads::DisplayBanner(const std::string& placementId) {
  auto& s = sdk();
  if (!s.bannerLoaded || placementId != s.bannerId) return;
  s.bannerShown = true;
  if (s.overlay) s.overlay->SetBanner(true, placementId);
}
// The banner stays loaded, so DisplayBanner can bring it back without another load.
void Ads::HideBanner(const std::string& placementId) {
  auto& s = sdk();
  if (placementId != s.bannerId) return;
  s.bannerShown = false;
  if (s.overlay) s.overlay->SetBanner(false, placementId);
}

Ads::Events& Ads::events() { return sdk().events; }

void Ads::ScriptNext(Outcome outcome, float length) {
  sdk().next = rt::ads::Script{outcome, std::max(0.0f, length)};
}
// Setting the current value again returns early, so no event is repeated. Going offline empties
// both inventories but leaves a running advert alone. Coming back restarts the loads, except for
// the kind on screen, which Close reloads.
void Ads::SetOffline(bool off) {
  auto& s = sdk();
  if (s.offline == off) return;
  s.offline = off;
  for (Kind k : {Kind::Rewarded, Kind::Interstitial}) {
    rt::ads::Inventory& inv = rt::ads::InventoryOf(k);
    if (!s.initialised) continue;
    if (off) {
      if (inv.ready) rt::ads::Availability(k, false);
      inv.ready = false;
      inv.loading = -1;
    } else if (!inv.ready && !(s.current && s.current->kind == k)) {
      rt::ads::Reload(k);
    }
  }
}
bool Ads::offline() { return sdk().offline; }
// Takes effect at the next Reload; a load already running keeps its time.
void Ads::SetLoadTime(float seconds) { sdk().loadTime = std::max(0.0f, seconds); }

bool Ads::FinishCurrent() {
  if (!sdk().current) return false;
  rt::ads::PlayOut();
  return true;
}

std::optional<Ads::OnScreen> Ads::onScreen() {
  const auto& c = sdk().current;
  if (!c) return std::nullopt;
  // An unscripted advert stays up past its length until it is closed, so the remainder is held at
  // zero: length 5 with 7 elapsed gives 0, not -2.
  return OnScreen{c->kind, c->placement, std::max(0.0f, c->length - c->elapsed), c->closeShown};
}
std::vector<Ads::Show> Ads::history() { return {sdk().history.begin(), sdk().history.end()}; }
bool Ads::bannerShown() { return sdk().bannerShown; }
std::string Ads::bannerId() { return sdk().bannerId; }

namespace {
// Serves both directions, so a name from OutcomeName parses back to the same outcome. A new
// outcome needs a row here, or OutcomeName reports it as "reward".
constexpr std::pair<Ads::Outcome, const char*> kOutcomeNames[] = {
    {Ads::Outcome::Reward, "reward"},
    {Ads::Outcome::CloseEarly, "close_early"},
    {Ads::Outcome::FailShow, "fail_show"},
    {Ads::Outcome::RewardAfterClose, "reward_after_close"},
    {Ads::Outcome::DuplicateClose, "duplicate_close"},
};
}  // namespace

const char* Ads::OutcomeName(Outcome outcome) {
  for (auto& [o, name] : kOutcomeNames)
    if (o == outcome) return name;
  return "reward";
}
// Matches the exact spelling, and leaves out untouched when it returns false.
bool Ads::ParseOutcome(const std::string& name, Outcome& out) {
  for (auto& [o, n] : kOutcomeNames)
    if (name == n) {
      out = o;
      return true;
    }
  return false;
}

}  // namespace engine
