// The game shell as a player meets it: Back quits through the quit hooks.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/process.h"
#include "tests/support/engine_fixture.h"

using tessaro::test::Parse;
using tessaro::test::Result;
using tessaro::test::Tessaro;

TEST(Shell, BackKeyQuitsThroughTheQuitHooks) {
  tessaro::test::TempDir assets, data;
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
  // The game manager's quit hook saves the preferences.
  EXPECT_TRUE(std::filesystem::exists(data.path() + "/prefs.json"));
}
