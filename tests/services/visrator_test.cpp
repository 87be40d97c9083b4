/*
 * Checks the vibration switch and the native calls it lets through: how the switch is read from
 * and written to the preferences, what arguments reach the native side, and that nothing is sent
 * while it is off. The switch lives in a singleton, so tests call Reload to take it from the
 * current preferences. The first test runs without an engine fixture, because it is about the time
 * before an engine exists.
 */
#include "services/visrator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/native.h"
#include "engine/paths.h"
#include "engine/prefs.h"
#include "tests/support/engine_fixture.h"

namespace {

using Lumo::Visrator;

// Services, and the store under them, touch no disk before an engine chooses the data folder:
// a test or tool run must never write a real user's preferences.
TEST(ServicesBeforeTheEngine, NeitherReadNorWriteThePreferenceFile) {
  tessaro::test::TempDir home;
  std::filesystem::create_directories(home / "xdg");
  // Copied before setenv can invalidate the pointer. An unset variable and an empty one are
  // treated alike below, as the base directory convention gives them the same meaning.
  std::string oldXdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
  ::setenv("XDG_DATA_HOME", (home / "xdg").c_str(), 1);
  engine::files::WriteAtomic(home / "xdg/tessaro/prefs.json", R"({"visratorIsOnKey":{"int":0}})");
  const std::string before = *engine::files::ReadAll(home / "xdg/tessaro/prefs.json");
  tessaro::test::LogCapture log;
  Visrator::Instance().Reload();
  Visrator::Instance().SetIsOn(true);
  engine::Prefs::SetInt("MyBest", 1);
  engine::Prefs::Save();
  // The variable is restored before the checks, so a failing one cannot leave it pointing at the
  // temporary folder.
  if (oldXdg.empty())
    ::unsetenv("XDG_DATA_HOME");
  else
    ::setenv("XDG_DATA_HOME", oldXdg.c_str(), 1);
  // The value set above was not kept even in memory, so the default -1 comes back.
  EXPECT_EQ(engine::Prefs::GetInt("MyBest", -1), -1);
  EXPECT_EQ(*engine::files::ReadAll(home / "xdg/tessaro/prefs.json"), before);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
}

class VisratorTest : public tessaro::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The record of native calls is shared by the whole process, so counts have to start from
    // nothing.
    engine::Native::ClearRecord();
  }
};

TEST_F(VisratorTest, FirstLaunchSwitchesOnAndWritesBothKeys) {
  Visrator::Instance().Reload();
  EXPECT_TRUE(Visrator::Instance().IsOn());
  EXPECT_EQ(engine::Prefs::GetInt("VisratorFirstLauch"), 1);
  EXPECT_EQ(engine::Prefs::GetInt("visratorIsOnKey"), 1);
}

TEST_F(VisratorTest, LaterLaunchesReadTheSwitch) {
  struct Case {
    int stored;
    bool on;
  };
  // Just 1 means on; 2 reads as off, so the test is for equality and not for non-zero.
  for (Case c : {Case{1, true}, Case{0, false}, Case{2, false}}) {
    // With the first-launch mark missing, Reload would switch on and overwrite the stored value.
    engine::Prefs::SetInt("VisratorFirstLauch", 1);
    engine::Prefs::SetInt("visratorIsOnKey", c.stored);
    Visrator::Instance().Reload();
    EXPECT_EQ(Visrator::Instance().IsOn(), c.on) << c.stored;
  }
}

TEST_F(VisratorTest, SettingTheSwitchStoresIt) {
  Visrator::Instance().Reload();
  Visrator::Instance().SetIsOn(false);
  EXPECT_EQ(engine::Prefs::GetInt("visratorIsOnKey"), 0);
  Visrator::Instance().SetIsOn(true);
  EXPECT_EQ(engine::Prefs::GetInt("visratorIsOnKey"), 1);
}

TEST_F(VisratorTest, CallsTheNativeVibratorOnlyWhenOn) {
  Visrator& v = Visrator::Instance();
  v.Reload();
  v.SetVibrator(1.5f);
  v.SoundVibrator(Visrator::Style::Style1520);
  v.PlatformVibrate();
  const auto& calls = engine::Native::Calls();
  ASSERT_EQ(calls.size(), 3u);
  for (auto& c : calls) {
    EXPECT_EQ(c.className, engine::Native::kVibratorTool);
    EXPECT_EQ(c.method, "setVibrator");
    ASSERT_EQ(c.args.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<engine::NativeActivity>(c.args[0]));
  }
  EXPECT_EQ(std::get<int64_t>(calls[0].args[1]), 90);  // 1.5 x 60, a 64-bit number
  EXPECT_EQ(std::get<int32_t>(calls[1].args[1]), 10);  // a 32-bit 10 whatever the style
  // The type is checked here, not the duration.
  EXPECT_TRUE(std::holds_alternative<int64_t>(calls[2].args[1]));

  v.SetIsOn(false);
  v.SetVibrator(1);
  v.SoundVibrator();
  v.PlatformVibrate();
  // Still the three calls from before the switch went off.
  EXPECT_EQ(engine::Native::Calls().size(), 3u);
}

TEST_F(VisratorTest, TruncatesTheProductTowardZero) {
  Visrator& v = Visrator::Instance();
  v.Reload();
  v.SetIsOn(true);
  struct Case {
    float intensity;
    int64_t sent;
  };
  // 0.99 gives 59.4 and is sent as 59. 0.7f lies slightly below 0.7, so its product in double
  // precision would be about 41.9999993 and truncate to 41; as a float it rounds to 42 before it
  // is cut.
  const Case cases[] = {{0.99f, 59}, {0.7f, 42}, {0.1f, 6}, {-0.5f, -30}};
  for (const Case& c : cases) {
    engine::Native::ClearRecord();
    v.SetVibrator(c.intensity);
    ASSERT_EQ(engine::Native::Calls().size(), 1u);
    EXPECT_EQ(std::get<int64_t>(engine::Native::Calls()[0].args[1]), c.sent) << c.intensity;
  }
}

}  // namespace
