/*
 * Plays scripted adverts through the advert manager and checks what reaches the player, the music
 * and the analytics. The fixture sets the key and server addresses through environment variables,
 * reloads the settings and drops the old manager, so that each test starts its own. A test then
 * usually scripts the next outcome, calls Show and steps frames, because closes, rewards and most
 * callbacks arrive on later frames. Two pieces of shared state carry the checks: the mute depth,
 * raised by a show and lowered when its advert is gone, and the record of posted events, which is
 * emptied at each reading.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/ads.h"
#include "engine/node.h"
#include "engine/prefs.h"
#include "engine/ui_graphics.h"
#include "platform/data_analytics.h"
#include "platform/jh_ad_manager.h"
#include "services/audio_manager.h"
#include "services/deployment_settings.h"
#include "services/language_manager.h"
#include "tests/ui/data_tree_fixture.h"
#include "ui/alert.h"
#include "ui/alert_manager.h"

namespace {

using engine::Ads;

class AdLayerTest : public tessaro::test::DataTreeTest {
 protected:
  void SetUp() override {
    setenv("TESSARO_AD_APP_KEY", "a12231e98423790fa70c83313aaf2de8", 1);
    // Reports go nowhere: a loopback port that refuses.
    setenv("TESSARO_SERVER_ROOT", "http://127.0.0.1:9", 1);
    setenv("TESSARO_DEV_SERVER_ROOT", "http://127.0.0.1:9", 1);
    DataTreeTest::SetUp();
    // The settings must be read again after the variables change and before Init, or the manager
    // would start with the values of an earlier test.
    Lumo::DeploymentSettings::Reload();
    // A manager left by an earlier test would bring its loaded adverts and waiting callbacks
    // along; the next Instance() call builds a new one.
    JHADManager::ReleaseInstance();
    audio = &Lumo::AudioManager::Instance();
    Step();
  }
  void TearDown() override {
    // The variables are removed as well as the manager, since the environment belongs to the whole
    // process and would reach the tests that run after this one.
    JHADManager::ReleaseInstance();
    unsetenv("TESSARO_AD_APP_KEY");
    unsetenv("TESSARO_SERVER_ROOT");
    unsetenv("TESSARO_DEV_SERVER_ROOT");
    DataTreeTest::TearDown();
  }
  JHADManager& ads() { return JHADManager::Instance(); }
  void Start() {
    ads().Init();
    // 40 frames of 1/60 s are about 0.67 s.
    Step(40, 1.0f / 60);  // the start and the load time
    ASSERT_TRUE(ads().rewardAd.IsLoaded());
  }
  // The analytics events posted since the last call, as "name" or "name reason=...".
  std::vector<std::string> Reported() {
    std::vector<std::string> out;
    for (const auto& e : Lumo::DataAnalytics::Instance().PostedEvents()) {
      std::string line = e["eventname"].get<std::string>();
      // The get throws on a field that isn't a string, so this helper suits only events whose
      // fields are all text.
      for (auto& [k, v] : e["fields"].items()) line += " " + k + "=" + v.get<std::string>();
      out.push_back(line);
    }
    // Clearing here makes each call answer only what is new, so a call whose result is dropped
    // serves as a reset.
    Lumo::DataAnalytics::Instance().ClearRecord();
    return out;
  }
  // A depth and not a flag, because two shows can overlap: the music may return only when the
  // count is back at 0.
  int muteDepth() const { return audio->advertMuteDepth(); }
  bool musicSilent() const { return audio->audioBackground()->mute(); }

  Lumo::AudioManager* audio = nullptr;
};

TEST_F(AdLayerTest, AWatchedVideoGrantsOnceWhileTheMusicIsSilent) {
  Start();
  Ads::ScriptNext(Ads::Outcome::Reward, 0.5f);
  // Starting at -1 keeps a callback that never ran from passing as a grant at depth 0.
  int grants = 0, depthAtGrant = -1;
  ads().rewardAd.Show([&] {
    ++grants;
    depthAtGrant = muteDepth();
  });
  EXPECT_EQ(muteDepth(), 1) << "silent from the moment the SDK is asked";
  EXPECT_TRUE(ads().rewardAd.IsShowing());
  // 20 frames are about 0.33 s, inside the 0.5 s video; the 30 below bring the total to about 0.83
  // s, past its end.
  Step(20, 1.0f / 60);
  EXPECT_TRUE(musicSilent());
  EXPECT_EQ(grants, 0) << "nothing before the video ends";
  Step(30, 1.0f / 60);
  EXPECT_EQ(grants, 1);
  EXPECT_EQ(depthAtGrant, 0) << "the prop runs at close time with the sound back, so its own "
                                "sound is heard";
  EXPECT_EQ(muteDepth(), 0);
  EXPECT_FALSE(musicSilent());
  EXPECT_FALSE(ads().rewardAd.IsShowing());
  EXPECT_TRUE(audio->SwitchBGMAudio()) << "the player's music switch is left alone";
  EXPECT_FALSE(engine::Prefs::HasKey("switchBGMKey") && engine::Prefs::GetInt("switchBGMKey") != 0);
}

TEST_F(AdLayerTest, EachOutcomeAnswersTheCompletionExactlyOnce) {
  struct Case {
    const char* name;
    Ads::Outcome outcome;
    bool answer;
  };
  // A close without a reward isn't answered at once, which is why a reward that follows the close
  // still counts as watched. A repeated close must not add a second answer.
  const Case cases[] = {
      {"watched", Ads::Outcome::Reward, true},
      {"closed early", Ads::Outcome::CloseEarly, false},
      {"failed to show", Ads::Outcome::FailShow, false},
      {"reward after the close", Ads::Outcome::RewardAfterClose, true},
      {"closed twice", Ads::Outcome::DuplicateClose, true},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ads::ScriptNext(c.outcome, 0.1f);
    std::vector<bool> answers;
    ads().rewardAd.Show([&](bool watched) { answers.push_back(watched); });
    Step(150, 1.0f / 60);  // past the show, a late reward and the 1 s wait
    // Comparing the whole list checks the value and the count together: no answer, or two, fails
    // as surely as a wrong one.
    EXPECT_EQ(answers, std::vector<bool>{c.answer});
    EXPECT_EQ(muteDepth(), 0);
    // The next case needs a loaded video, so the loop stops here instead of failing later for
    // another reason.
    ASSERT_TRUE(ads().rewardAd.IsLoaded());
  }
}

TEST_F(AdLayerTest, EveryAdvertStepIsReported) {
  using Strings = std::vector<std::string>;
  Start();
  // Drops whatever the start posted, so that the first comparison sees only the events of its own
  // show.
  Reported();
  auto reward = [&](Ads::Outcome o) {
    Ads::ScriptNext(o, 0.1f);
    ads().rewardAd.Show([](bool) {});
    // 100 frames are about 1.67 s, enough for the 0.1 s video and the 1 s wait that follows an
    // early close.
    Step(100, 1.0f / 60);
    return Reported();
  };
  EXPECT_EQ(reward(Ads::Outcome::Reward), (Strings{"show_reward_ad", "success_reward_ad"}));
  // An early close is neither a success nor a failure, so only the show is reported.
  EXPECT_EQ(reward(Ads::Outcome::CloseEarly), Strings{"show_reward_ad"});
  EXPECT_EQ(reward(Ads::Outcome::FailShow),
            (Strings{"show_reward_ad", "fail_reward_ad reason=the advert could not play"}));

  // The advert clicked while it plays.
  ads().rewardAd.Show([](bool) {});
  Step();
  ASSERT_TRUE(TapNode(engine::FindNode("[Ads]/Advert/Card")));
  Step(3);
  // No outcome is scripted for this show, so the test ends the video itself.
  ASSERT_TRUE(Ads::FinishCurrent());
  Step(2);
  EXPECT_EQ(Reported(), (Strings{"show_reward_ad", "click_reward_ad", "success_reward_ad"}));
  Step(40, 1.0f / 60);

  ads().intersAd.Show();
  Step();
  ASSERT_TRUE(Ads::FinishCurrent());
  Step(2);
  EXPECT_EQ(Reported(), (Strings{"show_inters_ad", "success_inters_ad"}));

  Ads::SetOffline(true);
  ads().rewardAd.Show([](bool) {});  // the completion form
  ads().rewardAd.Show([] {});        // the panels' form tells the player and reports nothing
  ads().intersAd.Show();
  EXPECT_EQ(Reported(), (Strings{"no_reward_ad", "no_inters_ad"}));
  ads().intersAd.RemoveAd();
  ads().intersAd.Show();
  EXPECT_TRUE(Reported().empty()) << "removed interstitials report nothing";
}

TEST_F(AdLayerTest, ARewardLaterThanTheWaitIsTooLateAndChangesNothing) {
  Start();
  Ads::ScriptNext(Ads::Outcome::CloseEarly, 0.1f);
  std::vector<bool> answers;
  ads().rewardAd.Show([&](bool watched) { answers.push_back(watched); });
  // About 0.33 s in, the 0.1 s video has closed but its 1 s wait hasn't run out; the 60 frames
  // below reach about 1.33 s, past both.
  Step(20, 1.0f / 60);
  EXPECT_FALSE(musicSilent()) << "the video is gone: the music is back while the answer waits";
  EXPECT_TRUE(answers.empty());
  Step(60, 1.0f / 60);  // past the wait of 1 s
  ASSERT_EQ(answers, std::vector<bool>{false});
  // An SDK that reports the reward now, or closes again, reaches no show.
  Ads::events().rewardedRewarded.Invoke("GlobalReward");
  Ads::events().rewardedClosed.Invoke("GlobalReward");
  EXPECT_EQ(answers, std::vector<bool>{false});
  EXPECT_EQ(muteDepth(), 0);
}

TEST_F(AdLayerTest, NoVideoReadyTellsThePlayerAndGrantsNothing) {
  Start();
  Ads::SetOffline(true);
  int grants = 0;
  ads().rewardAd.Show([&] { ++grants; });
  Step(3);
  auto* toast = ui().AlertCanvas()->node()->GetBehaviourInChildren<Lumo::Alert>();
  ASSERT_NE(toast, nullptr) << "the player is told";
  // The expected text is looked up by its key, so the check doesn't depend on the wording in the
  // table.
  const std::string told = Lumo::LanguageManager::Instance().GetText("noads");
  EXPECT_FALSE(told.empty()) << "the data tree has the text";
  EXPECT_EQ(toast->infoText()->text(), told) << "in the player's language";
  EXPECT_EQ(grants, 0);
  EXPECT_EQ(muteDepth(), 0);
  EXPECT_TRUE(Ads::history().empty()) << "the SDK was not asked";

  // The completion form answers false at once.
  std::vector<bool> answers;
  ads().rewardAd.Show([&](bool watched) { answers.push_back(watched); });
  EXPECT_EQ(answers, std::vector<bool>{false});
}

TEST_F(AdLayerTest, OverlappingAdvertsGiveTheMusicBack) {
  Start();
  Ads::ScriptNext(Ads::Outcome::Reward, 0.3f);
  ads().rewardAd.Show([](bool) {});
  int intersDone = 0;
  ads().intersAd.Show([&] { ++intersDone; });  // the SDK refuses: one advert at a time
  // Each Show raises the depth before the SDK has answered, so even the interstitial about to be
  // refused counts here. The refusal must lower it again and still run the callback, or the game
  // would stay silent or stuck.
  EXPECT_EQ(muteDepth(), 2);
  Step(3);
  EXPECT_EQ(intersDone, 1);
  EXPECT_EQ(muteDepth(), 1) << "the video still covers the game";
  EXPECT_TRUE(musicSilent());
  // A second rewarded show while one waits answers at once and leaves the first alone.
  std::vector<bool> second;
  ads().rewardAd.Show([&](bool w) { second.push_back(w); });
  EXPECT_EQ(second, std::vector<bool>{false});
  // These frames carry the first video past its 0.3 s end, and the last mute is released with it.
  Step(40, 1.0f / 60);
  EXPECT_EQ(muteDepth(), 0);
  EXPECT_FALSE(musicSilent());
  EXPECT_TRUE(audio->SwitchBGMAudio());
}

TEST_F(AdLayerTest, InterstitialRunsItsCallbackOnceAndCanBeRemoved) {
  Start();
  int done = 0;
  ads().intersAd.Show([&] { ++done; });
  EXPECT_EQ(muteDepth(), 1);
  Step(60, 1.0f / 60);
  EXPECT_EQ(done, 0) << "its close button is not there yet";
  // Unlike the scripted shows, this one stays open until it is finished by hand.
  ASSERT_TRUE(Ads::FinishCurrent());
  Step(2);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(muteDepth(), 0);

  Ads::ScriptNext(Ads::Outcome::DuplicateClose, 0.1f);
  Step(40, 1.0f / 60);
  ads().intersAd.Show([&] { ++done; });
  Step(20, 1.0f / 60);
  EXPECT_EQ(done, 2) << "a second close runs nothing";

  ads().intersAd.RemoveAd();
  // The removal is stored in the preferences and not just held by the manager.
  EXPECT_EQ(engine::Prefs::GetInt("isRemovedIntersAd"), 1);
  EXPECT_FALSE(ads().intersAd.IsLoaded());
  // Earlier shows are already in the history, so the test compares its size before and after
  // instead of expecting it empty.
  size_t shows = Ads::history().size();
  ads().intersAd.Show([&] { ++done; });
  EXPECT_EQ(done, 3) << "removed: the callback runs at once";
  EXPECT_EQ(Ads::history().size(), shows) << "and the SDK is not asked";
}

TEST_F(AdLayerTest, BannerShowsAfterTheStartAndHides) {
  Start();
  // No Show call came before this: the start itself puts the banner up.
  EXPECT_TRUE(Ads::bannerShown());
  EXPECT_EQ(Ads::bannerId(), "12192");
  ads().bannerAd.Hide();
  EXPECT_FALSE(Ads::bannerShown());
  ads().bannerAd.Show();
  EXPECT_TRUE(Ads::bannerShown());
}

TEST_F(AdLayerTest, AFailedStartLeavesEveryAdvertOff) {
  // SetUp has already loaded a good key, so the bad one takes effect only through the Reload
  // before Init. Start() can't be used here because it asserts a loaded video.
  setenv("TESSARO_AD_APP_KEY", "not a key", 1);
  Lumo::DeploymentSettings::Reload();
  tessaro::test::LogCapture log;
  ads().Init();
  Step(40, 1.0f / 60);
  EXPECT_TRUE(log.Contains("isInitOnError False"));
  EXPECT_FALSE(log.Contains("not a key")) << "the key never reaches the log";
  EXPECT_FALSE(ads().rewardAd.IsLoaded());
  EXPECT_FALSE(ads().intersAd.IsLoaded());
  EXPECT_FALSE(Ads::bannerShown());
  std::vector<bool> answers;
  ads().rewardAd.Show([&](bool w) { answers.push_back(w); });
  // The completion form answers even when nothing ever started, so a caller isn't left waiting.
  EXPECT_EQ(answers, std::vector<bool>{false});
}

}  // namespace
