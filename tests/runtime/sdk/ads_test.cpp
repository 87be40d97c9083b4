/*
 * Runs the engine's adverts frame by frame and checks the events they raise, the state the driver
 * reports and who receives the taps. Listeners append a line for each event to one shared log, and
 * a test acts, steps some frames, then compares that log in order. Events come during a later
 * step, so an expectation placed right after a call still sees the log from before it. Most tests
 * begin from a shared start that loads both kinds of advert and empties the log. Buttons and
 * scripts are reached through JSON commands to the driver.
 */
#include "engine/ads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/input.h"
#include "engine/node.h"
#include "runtime/front/driver.h"
#include "tests/support/engine_fixture.h"

namespace {

using engine::Ads;
using Strings = std::vector<std::string>;

// Counts the presses game code sees in Update.
class PressCounter : public engine::Behaviour {
 public:
  int presses = 0;
  void Update() override {
    // Counts the press and not the hold, so one tap adds one even when several frames are stepped
    // after it.
    if (engine::Input::GetMouseButtonDown(0)) ++presses;
  }
};

class AdsTest : public tessaro::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Built after the base set-up, because the driver is made on the engine which that set-up
    // provides.
    driver_ = std::make_unique<rt::Driver>(engine());
    Listen();
  }
  void TearDown() override {
    // Goes before the base tears down the engine it was built on.
    driver_.reset();
    EngineTest::TearDown();
  }

  // Every event as "name:argument", in the order raised, with the frame it came in.
  void Listen() {
    auto& e = Ads::events();
    // Makes a handler for events that carry one string. The inner lambda copies the `name`
    // pointer, since the parameter is gone by the time an event fires; the names passed are
    // literals, so the pointer stays valid.
    auto text = [this](const char* name) {
      return [this, name](const std::string& arg) { Note(std::string(name) + ":" + arg); };
    };
    e.initSucceeded.Add([this] { Note("init"); });
    e.initFailed.Add(text("init_failed"));
    e.rewardedAvailabilityChanged.Add(
        [this](bool r) { Note(std::string("rewarded_available:") + (r ? "yes" : "no")); });
    e.rewardedShown.Add(text("shown"));
    e.rewardedStarted.Add(text("started"));
    e.rewardedEnded.Add(text("ended"));
    e.rewardedRewarded.Add(text("rewarded"));
    e.rewardedClosed.Add(text("closed"));
    e.rewardedClicked.Add(text("clicked"));
    e.rewardedShowFailed.Add(text("failed"));
    e.interstitialShown.Add(text("i_shown"));
    e.interstitialClosed.Add(text("i_closed"));
    e.interstitialShowFailed.Add(text("i_failed"));
    e.bannerLoaded.Add(text("banner_loaded"));
    e.bannerClicked.Add(text("banner_clicked"));
    // The second argument is dropped, so tests compare the banner id without depending on the
    // wording of the error.
    e.bannerLoadFailed.Add(
        [this](const std::string& id, const std::string&) { Note("banner_failed:" + id); });
  }
  void Note(std::string s) { seen.push_back(std::move(s)); }
  // The events seen that are not availability changes.
  Strings Shows() const {
    Strings out;
    // A search from position 0 can match only at the very start, so this is a prefix test:
    // "rewarded_available:yes" goes, "rewarded:P" stays. Availability changes depend on loading
    // and would otherwise turn up among the events of a show.
    for (const auto& s : seen)
      if (s.rfind("rewarded_available", 0) != 0) out.push_back(s);
    return out;
  }

  engine::Json Drive(const std::string& line) {
    return engine::Json::parse(driver_->Execute(line));
  }
  void StartReady() {
    Ads::Init("a1b2c3d4e5f6a7b8c9d0e1f2a3b4c5d6");
    // 40 frames of 1/60 s make 0.67 s.
    Step(40, 1.0f / 60);  // past the load time
    // A failed ASSERT leaves only this helper; the calling test carries on and fails further down.
    ASSERT_TRUE(Ads::IsRewardedVideoReady());
    ASSERT_TRUE(Ads::IsInterstitialReady());
    // Drops the start and availability events, so a test's expected list begins with its own first
    // show.
    seen.clear();
  }

  Strings seen;
  std::unique_ptr<rt::Driver> driver_;
};

TEST_F(AdsTest, EventsComeOnALaterFrameNeverInsideTheCall) {
  Ads::Init("a1b2c3d4e5f6a7b8c9d0e1f2a3b4c5d6");
  EXPECT_TRUE(seen.empty());
  EXPECT_FALSE(Ads::IsRewardedVideoReady());
  Step();
  EXPECT_EQ(seen, Strings{"init"});
  Step(20, 1.0f / 60);  // 0.33 s: still loading
  EXPECT_FALSE(Ads::IsRewardedVideoReady());
  // 0.67 s in all, so together with the check above this places the load time between about a
  // third and two thirds of a second.
  Step(20, 1.0f / 60);
  EXPECT_TRUE(Ads::IsRewardedVideoReady());
  EXPECT_EQ(seen.back(), "rewarded_available:yes");
  seen.clear();

  Ads::ShowRewardedVideo("GlobalReward");
  EXPECT_TRUE(seen.empty());
  EXPECT_FALSE(Ads::IsRewardedVideoReady()) << "the video on screen is no longer in stock";
  Step();
  // Compared without availability changes, since the show also took the video out of stock.
  EXPECT_EQ(Shows(), (Strings{"shown:GlobalReward", "started:GlobalReward"}));
}

TEST_F(AdsTest, AMalformedAppKeyFailsTheStartAndNothingLoads) {
  // An empty key, a space, a tab and bytes outside ASCII: each must be refused by a start of its
  // own in the same engine.
  for (const char* key : {"", "key with spaces", "tab\tkey", "\xe5\xb9\xbf\xe5\x91\x8a"}) {
    Ads::Init(key);
    Step();
    // Exactly one event, and the check also guards the index below.
    ASSERT_EQ(seen.size(), 1u) << key;
    EXPECT_EQ(seen[0].rfind("init_failed:", 0), 0u) << key;
    // An empty key would be found at position 0 of whatever the message says, so the echo check
    // makes sense only for the others.
    if (*key) {
      EXPECT_EQ(seen[0].find(key), std::string::npos) << "the key is not echoed";
    }
    seen.clear();
  }
  Step(60);
  EXPECT_FALSE(Ads::isInitialized());
  EXPECT_FALSE(Ads::IsRewardedVideoReady());
}

TEST_F(AdsTest, UnscriptedVideoEarnsItsRewardAtTheEndAndClosesOnTheCloseButton) {
  StartReady();
  Ads::ShowRewardedVideo("GlobalReward");
  Step(60, 1.0f / 60);  // 1 s of 5
  auto state = Drive(R"({"cmd":"ads"})");
  ASSERT_TRUE(state["ok"].get<bool>()) << state.dump();
  EXPECT_EQ(state["on_screen"]["kind"], "rewarded");
  // The tolerance of 0.05 s is three frames of 1/60 s.
  EXPECT_NEAR(state["on_screen"]["remaining"].get<double>(), 4.0, 0.05);
  EXPECT_FALSE(Drive(R"({"cmd":"find","path":"[Ads]/Advert/btnClose"})")["active"].get<bool>());
  EXPECT_EQ(Drive(R"({"cmd":"find","path":"[Ads]/Advert/Card/TitleCard/Title"})")["text"], "广告");
  EXPECT_EQ(Drive(R"({"cmd":"find","path":"[Ads]/Advert/Card/Placement"})")["text"],
            "GlobalReward");

  // 60 + 250 frames are 5.17 s, just beyond the 5 s length.
  Step(250, 1.0f / 60);  // past the end: the reward, and the close button waits for the player
  EXPECT_EQ(Shows(), (Strings{"shown:GlobalReward", "started:GlobalReward", "ended:GlobalReward",
                              "rewarded:GlobalReward"}));
  ASSERT_TRUE(Ads::onScreen());
  EXPECT_TRUE(Drive(R"({"cmd":"find","path":"[Ads]/Advert/btnClose"})")["active"].get<bool>());

  // The advert stays up after its reward until this tap; the closed event then needs frames to
  // arrive.
  ASSERT_TRUE(Drive(R"({"cmd":"tap_node","path":"[Ads]/Advert/btnClose"})")["ok"].get<bool>());
  Step(3);
  EXPECT_EQ(seen.back(), "closed:GlobalReward");
  EXPECT_FALSE(Ads::onScreen());
  ASSERT_EQ(Ads::history().size(), 1u);
  EXPECT_EQ(Ads::history()[0].outcome, "rewarded");
  // The next video loads after the show.
  Step(40, 1.0f / 60);
  EXPECT_TRUE(Ads::IsRewardedVideoReady());
}

TEST_F(AdsTest, SkipClosesEarlyWithoutTheReward) {
  StartReady();
  Ads::ShowRewardedVideo("GlobalReward");
  // Half a second in, well before the end, so neither "ended" nor "rewarded" may appear.
  Step(30, 1.0f / 60);
  Drive(R"({"cmd":"tap_node","path":"[Ads]/Advert/btnSkip"})");
  Step(3);
  EXPECT_EQ(Shows(),
            (Strings{"shown:GlobalReward", "started:GlobalReward", "closed:GlobalReward"}));
  EXPECT_EQ(Ads::history().back().outcome, "closed_early");
}

TEST_F(AdsTest, ScriptedOutcomesPlayThemselvesOut) {
  struct Case {
    const char* next;
    Strings events;  // after shown and started
    const char* outcome;
  };
  // The cases differ in what follows the end: the reward before the close, no reward, the reward
  // after the close, or the close reported twice.
  const Case cases[] = {
      {"reward", {"ended:P", "rewarded:P", "closed:P"}, "rewarded"},
      {"close_early", {"closed:P"}, "closed_early"},
      {"reward_after_close", {"ended:P", "closed:P", "rewarded:P"}, "reward_after_close"},
      {"duplicate_close", {"ended:P", "rewarded:P", "closed:P", "closed:P"}, "duplicate_close"},
  };
  StartReady();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.next);
    // For the first case this sends {"cmd":"ads","next":"reward","length":0.1}, an advert of a
    // tenth of a second which closes without a tap.
    auto answer = Drive(std::string(R"({"cmd":"ads","next":")") + c.next + R"(","length":0.1})");
    ASSERT_TRUE(answer["ok"].get<bool>()) << answer.dump();
    Ads::ShowRewardedVideo("P");
    Step(60, 1.0f / 60);  // the length, the late reward and the load time of the next video
    Strings expected{"shown:P", "started:P"};
    expected.insert(expected.end(), c.events.begin(), c.events.end());
    EXPECT_EQ(Shows(), expected);
    EXPECT_EQ(Ads::history().back().outcome, c.outcome);
    EXPECT_FALSE(Ads::onScreen());
    // The next case shows a video straight away, so it needs one in stock.
    ASSERT_TRUE(Ads::IsRewardedVideoReady());
    seen.clear();
  }
  // A script lasts for one advert: the next one waits for the player again.
  Ads::ShowRewardedVideo("P");
  // One second would have been ample for a scripted advert, yet an unscripted one is still
  // running.
  Step(60, 1.0f / 60);
  EXPECT_TRUE(Ads::onScreen());
}

TEST_F(AdsTest, ShowFailuresComeAsEventsAndTheNextVideoStillLoads) {
  StartReady();
  Drive(R"({"cmd":"ads","next":"fail_show"})");
  Ads::ShowRewardedVideo("P");
  Step();
  ASSERT_EQ(Shows().size(), 1u);
  EXPECT_EQ(Shows()[0].rfind("failed:", 0), 0u);
  EXPECT_FALSE(Ads::onScreen());
  // The failed show needs a fresh load, just as a finished one does.
  Step(40, 1.0f / 60);
  EXPECT_TRUE(Ads::IsRewardedVideoReady());

  // Offline: nothing is ready; a show anyway fails; back online it loads again.
  Drive(R"({"cmd":"ads","ready":false})");
  // Going offline empties the stock at once, with no frame stepped in between.
  EXPECT_FALSE(Ads::IsRewardedVideoReady());
  EXPECT_FALSE(Ads::IsInterstitialReady());
  // Removes the earlier "failed:" event, so the single event counted below belongs to the
  // interstitial.
  seen.clear();
  Ads::ShowInterstitial("I");
  Step();
  EXPECT_EQ(Shows().size(), 1u);
  EXPECT_EQ(Shows()[0].rfind("i_failed:", 0), 0u);
  Drive(R"({"cmd":"ads","ready":true})");
  EXPECT_FALSE(Ads::IsInterstitialReady()) << "ready only after the load time";
  Step(40, 1.0f / 60);
  EXPECT_TRUE(Ads::IsInterstitialReady());
  EXPECT_TRUE(Ads::IsRewardedVideoReady());
  // Shows that never reached the screen enter the history as well.
  EXPECT_EQ(Ads::history().back().outcome, "failed");
}

TEST_F(AdsTest, InterstitialShowsItsCloseButtonAfterTwoSeconds) {
  StartReady();
  Ads::ShowInterstitial("GlobalInters");
  Step(60, 1.0f / 60);
  EXPECT_FALSE(Drive(R"({"cmd":"find","path":"[Ads]/Advert/btnClose"})")["active"].get<bool>());
  EXPECT_FALSE(Drive(R"({"cmd":"find","path":"[Ads]/Advert/btnSkip"})")["active"].get<bool>());
  // 130 frames in all, or 2.17 s.
  Step(70, 1.0f / 60);
  ASSERT_TRUE(Drive(R"({"cmd":"find","path":"[Ads]/Advert/btnClose"})")["active"].get<bool>());
  Drive(R"({"cmd":"tap_node","path":"[Ads]/Advert/btnClose"})");
  Step(3);
  EXPECT_EQ(Shows(), (Strings{"i_shown:GlobalInters", "i_closed:GlobalInters"}));
}

TEST_F(AdsTest, TapsReachOnlyTheAdvertWhileItCoversTheGame) {
  auto* counter = engine::Node::Create("counter")->AddBehaviour<PressCounter>();
  StartReady();
  Drive(R"({"cmd":"tap","x":270,"y":600})");
  Step(3);
  // The baseline: the same tap at the same spot counts when nothing covers the game, so a count
  // that stays put later means the advert took it.
  ASSERT_EQ(counter->presses, 1) << "without an advert the game gets the tap";

  Ads::ShowRewardedVideo("P");
  Step();
  Drive(R"({"cmd":"tap","x":270,"y":600})");  // on the card: a click for the advert
  Step(3);
  Drive(R"({"cmd":"tap_node","path":"[Ads]/Advert/btnSkip"})");  // closes it
  Step(3);
  // Still the one press from before the advert: neither the tap on the card nor the one on the
  // skip button got through.
  EXPECT_EQ(counter->presses, 1);
  EXPECT_EQ(Shows(), (Strings{"shown:P", "started:P", "clicked:P", "closed:P"}));

  Drive(R"({"cmd":"tap","x":270,"y":600})");
  Step(3);
  EXPECT_EQ(counter->presses, 2) << "once it is gone the game gets taps again";
}

TEST_F(AdsTest, BannerShowsAndHidesAndKeepsItsTaps) {
  auto* counter = engine::Node::Create("counter")->AddBehaviour<PressCounter>();
  Ads::LoadBanner("12192", Ads::BannerSize::Standard, Ads::BannerPosition::Bottom);
  Step();
  EXPECT_EQ(seen, Strings{"banner_failed:12192"}) << "nothing loads before the start";
  // Also clears the failure logged above.
  StartReady();
  Ads::LoadBanner("12192", Ads::BannerSize::Standard, Ads::BannerPosition::Bottom);
  EXPECT_FALSE(Ads::bannerShown()) << "loading alone shows nothing";
  // Asked for before any frame has passed since the load, so the display does not have to wait for
  // the loaded event.
  Ads::DisplayBanner("12192");
  Step();
  EXPECT_EQ(seen, Strings{"banner_loaded:12192"});
  auto state = Drive(R"({"cmd":"ads"})");
  EXPECT_TRUE(state["banner_shown"].get<bool>());
  EXPECT_EQ(state["banner"], "12192");
  auto where = Drive(R"({"cmd":"find","path":"[Ads]/Banner"})");
  ASSERT_TRUE(where["active"].get<bool>());
  EXPECT_GT(where["screen"][1].get<double>(), 1100) << "at the bottom of the 1170-high screen";

  Drive(R"({"cmd":"tap_node","path":"[Ads]/Banner"})");
  Step(3);
  EXPECT_EQ(seen.back(), "banner_clicked:12192");
  EXPECT_EQ(counter->presses, 0);

  Ads::HideBanner("12192");
  EXPECT_FALSE(Drive(R"({"cmd":"ads"})")["banner_shown"].get<bool>());
  EXPECT_FALSE(Drive(R"({"cmd":"find","path":"[Ads]/Banner"})")["active"].get<bool>());
  // Low on the screen, in the strip where the banner was, to show that a hidden banner no longer
  // takes taps.
  Drive(R"({"cmd":"tap","x":270,"y":1150})");
  Step(3);
  EXPECT_EQ(counter->presses, 1);
}

TEST_F(AdsTest, DriverFinishesTheAdvertAndRejectsBadScripts) {
  StartReady();
  // With no advert on screen there is nothing to finish, and the command says so.
  auto none = Drive(R"({"cmd":"ads","finish":true})");
  EXPECT_FALSE(none["ok"].get<bool>());
  // An unknown outcome, an outcome of the wrong type, a negative length and a readiness that is
  // not a boolean.
  for (const char* bad :
       {R"({"cmd":"ads","next":"win"})", R"({"cmd":"ads","next":3})",
        R"({"cmd":"ads","next":"reward","length":-1})", R"({"cmd":"ads","ready":"no"})"}) {
    auto a = Drive(bad);
    EXPECT_FALSE(a["ok"].get<bool>()) << bad;
    EXPECT_TRUE(a.contains("error")) << bad;
  }
  EXPECT_TRUE(Drive(R"({"cmd":"ads"})")["next"].is_null()) << "a rejected script leaves none";

  Ads::ShowRewardedVideo("P");
  Step();
  // The answer already shows the advert gone and its outcome recorded, while the events wait for
  // the next step. Finishing counts as watching to the end, so the reward is earned.
  auto done = Drive(R"({"cmd":"ads","finish":true})");
  ASSERT_TRUE(done["ok"].get<bool>()) << done.dump();
  EXPECT_TRUE(done["on_screen"].is_null());
  Step();
  EXPECT_EQ(Shows(), (Strings{"shown:P", "started:P", "ended:P", "rewarded:P", "closed:P"}));
  EXPECT_EQ(done["shows"].back()["outcome"], "rewarded");
}

TEST_F(AdsTest, HistoryKeepsTheLast32Shows) {
  StartReady();
  // With no load time, the three frames of each round are enough to play a 0.01 s advert and have
  // the next one ready.
  Ads::SetLoadTime(0);
  for (int i = 0; i < 40; ++i) {
    Ads::ScriptNext(Ads::Outcome::CloseEarly, 0.01f);
    Ads::ShowRewardedVideo("P" + std::to_string(i));
    Step(3);
  }
  auto shows = Ads::history();
  ASSERT_EQ(shows.size(), 32u);
  // 40 shows with room for 32 push out the first 8, P0 to P7.
  EXPECT_EQ(shows.front().placement, "P8");
  EXPECT_EQ(shows.back().placement, "P39");
  EXPECT_EQ(shows.back().outcome, "closed_early");
}

}  // namespace
