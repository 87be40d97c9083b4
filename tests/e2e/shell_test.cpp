// The game shell as a player meets it: Back quits through the quit hooks, and the player's
// preferences survive a quit at any moment.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/json.h"
#include "engine/paths.h"
#include "tests/e2e/process.h"
#include "tests/support/engine_fixture.h"

using tessaro::test::Parse;
using tessaro::test::Result;
using tessaro::test::Tessaro;

namespace {
engine::Json Prefs(const tessaro::test::TempDir& data) {
  return engine::Json::parse(engine::files::ReadAll(data / "prefs.json").value_or(""), nullptr,
                             false);
}
const char* kStored = R"({"MyBest":{"int":3},"BGSoundSwitch":{"string":"false"}})";
// Every key that was on disk is still there with its value (services may add their own
// first-launch keys beside them).
void ExpectStoredKeysKept(const engine::Json& prefs) {
  const engine::Json stored = engine::Json::parse(kStored);
  for (const auto& [key, value] : stored.items())
    EXPECT_EQ(prefs.value(key, engine::Json()), value) << key << " in " << prefs.dump();
}
}  // namespace

TEST(Shell, BackKeyQuitsThroughTheQuitHooks) {
  tessaro::test::TempDir assets, data;
  engine::files::WriteAtomic(data / "prefs.json", kStored);
  tessaro::test::WriteResource(
      assets.path(), "Scenes/GameLoader.json",
      R"({"name":"GameLoader","roots":[{"name":"Loader","components":[{"type":"Lumo.GameLoader"}]}]})");
  Result r =
      Tessaro({"--headless", "--drive", "--assets", assets.path(), "--scene", "GameLoader"},
              "{\"cmd\":\"step\",\"frames\":2}\n{\"cmd\":\"find\",\"path\":\"GameManager\"}\n"
              "{\"cmd\":\"key\",\"key\":\"escape\"}\n{\"cmd\":\"step\",\"frames\":3}\n"
              "{\"cmd\":\"step\",\"frames\":1}\n",
              data.path());
  EXPECT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.lines.size(), 4u) << "the game ends after the step in which Back went down";
  EXPECT_EQ(Parse(r.lines[1])["exists"], true);
  // The game manager's quit hook saves the preferences: all of them, none read yet.
  ExpectStoredKeysKept(Prefs(data));
}

TEST(Shell, QuitOrPauseDuringTheLoadingScreenKeepsThePreferences) {
  for (const char* how : {R"({"cmd":"key","key":"escape"})", R"({"cmd":"pause","paused":true})"}) {
    SCOPED_TRACE(how);
    tessaro::test::TempDir data;
    engine::files::WriteAtomic(data / "prefs.json", kStored);
    Result r = Tessaro({"--headless", "--drive"},
                       std::string(R"({"cmd":"step","frames":3})") + "\n" + how + "\n" +
                           R"({"cmd":"step","frames":2})" + "\n" + R"({"cmd":"quit"})" + "\n",
                       data.path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    ExpectStoredKeysKept(Prefs(data));
  }
}

TEST(Shell, AFreshDataFolderKeepsItsFirstLaunchKeysOverARestart) {
  tessaro::test::TempDir data;
  // To the board (the loading screen takes about two seconds), then quit.
  Result first = Tessaro({"--headless", "--drive"},
                         R"({"cmd":"step","frames":480,"dt":0.0166})"
                         "\n"
                         R"({"cmd":"find","path":"GameCtrl"})"
                         "\n"
                         R"({"cmd":"quit"})"
                         "\n",
                         data.path());
  ASSERT_EQ(first.exitCode, 0) << first.err;
  ASSERT_EQ(first.lines.size(), 3u) << first.err;
  EXPECT_EQ(Parse(first.lines[1])["exists"], true) << "the board is up: " << first.lines[1];
  const engine::Json keys = Prefs(data);
  EXPECT_EQ(keys["MyBest"]["int"], 1);
  EXPECT_EQ(keys["FMouseSwitch"]["string"], "true");
  EXPECT_EQ(keys["BGSoundSwitch"]["string"], "true");
  EXPECT_EQ(first.err.find("has no routine host"), std::string::npos) << first.err;

  // The next start quits while loading: the keys stay, so it is not a first launch again.
  Result second = Tessaro({"--headless", "--drive"},
                          R"({"cmd":"step","frames":3})"
                          "\n"
                          R"({"cmd":"key","key":"escape"})"
                          "\n"
                          R"({"cmd":"step","frames":2})"
                          "\n",
                          data.path());
  EXPECT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(Prefs(data), keys);
}
