// Adverts as a player and a script meet them in the real game: the hint prop bought with a
// rewarded video, every scripted outcome of the video, and the music silent while it plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/json.h"
#include "tests/e2e/process.h"

using tessaro::test::Parse;
using tessaro::test::Result;
using tessaro::test::Tessaro;

namespace {
constexpr const char* kHint = "Canvas/Normal/Panel_Game/Panel/imgDi/btnTiShi";

std::string Line(const engine::Json& j) { return j.dump() + "\n"; }

int Count(const engine::Json& effects, const std::string& name) {
  return static_cast<int>(std::count(effects.begin(), effects.end(), name));
}
}  // namespace

TEST(Ads, EachScriptedOutcomeBuysThePropOnlyAfterAReward) {
  struct Case {
    const char* next;
    bool granted;
  };
  const Case cases[] = {
      {"reward", true},          {"close_early", false},
      {"fail_show", false},      {"reward_after_close", true},
      {"duplicate_close", true},
  };
  // To the board, with the adverts loaded (the loading screen takes about two seconds).
  std::string input = Line({{"cmd", "step"}, {"frames", 300}, {"dt", 1.0 / 60}});
  for (const Case& c : cases) {
    input += Line({{"cmd", "ads"}, {"next", c.next}, {"length", 0.2}});
    input += Line({{"cmd", "tap_node"}, {"path", kHint}});
    input += Line({{"cmd", "step"}, {"frames", 8}, {"dt", 1.0 / 60}});
    input += Line({{"cmd", "audio"}});  // a video still on screen, or already failed
    input += Line({{"cmd", "step"}, {"frames", 120}, {"dt", 1.0 / 60}});
    input += Line({{"cmd", "audio"}});
  }
  // Offline: the player is told there is no video, and nothing is bought.
  input += Line({{"cmd", "ads"}, {"ready", false}});
  input += Line({{"cmd", "tap_node"}, {"path", kHint}});
  input += Line({{"cmd", "step"}, {"frames", 10}, {"dt", 1.0 / 60}});
  input += Line({{"cmd", "find"}, {"path", "AlertCanvas"}});
  input += Line({{"cmd", "audio"}});
  input += Line({{"cmd", "ads"}});
  input += Line({{"cmd", "quit"}});

  Result r = Tessaro({"--headless", "--drive", "--seed", "7"}, input);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const size_t perCase = 6, expected = 1 + perCase * std::size(cases) + 7;
  ASSERT_EQ(r.lines.size(), expected) << r.err;
  for (const std::string& l : r.lines) ASSERT_EQ(Parse(l)["ok"], true) << l;

  int tips = 0;
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].next);
    size_t at = 1 + i * perCase;
    engine::Json during = Parse(r.lines[at + 3]), after = Parse(r.lines[at + 5]);
    bool failed = std::string(cases[i].next) == "fail_show";
    EXPECT_EQ(during["music"]["mute"], !failed) << "silent while the video covers the game";
    EXPECT_EQ(after["music"]["mute"], false) << "and back after it";
    EXPECT_EQ(after["music"]["playing"], true);
    int now = Count(after["recent"], "tip.mp3");
    EXPECT_EQ(now - tips, cases[i].granted ? 1 : 0) << "the hint's sound: the prop was bought";
    tips = now;
  }
  size_t end = 1 + perCase * std::size(cases);
  engine::Json alerts = Parse(r.lines[end + 3]);
  ASSERT_TRUE(alerts["exists"].get<bool>());
  EXPECT_EQ(Count(alerts["children"], "CW_Alert"), 1) << "the no-video toast";
  EXPECT_EQ(Count(Parse(r.lines[end + 4])["recent"], "tip.mp3"), tips);
  engine::Json shows = Parse(r.lines[end + 5])["shows"];
  ASSERT_EQ(shows.size(), std::size(cases)) << "offline, the SDK was not asked";
  const char* outcomes[] = {"rewarded", "closed_early", "failed", "reward_after_close",
                            "duplicate_close"};
  for (size_t i = 0; i < shows.size(); ++i) EXPECT_EQ(shows[i]["outcome"], outcomes[i]);
}
