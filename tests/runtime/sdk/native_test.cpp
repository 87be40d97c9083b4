/*
 * Checks the calls game code makes by class and method name: each known one has its effect and is
 * recorded, and a wrong one throws and leaves no record. Tests call through Native, then read the
 * record directly or as the driver's JSON answer. The record belongs to the running engine and
 * starts empty with a new one, while splash and shake are runtime state that a test first brings
 * to a known value.
 */
#include "engine/native.h"

#include <gtest/gtest.h>

#include "runtime/core/front_state.h"
#include "runtime/front/driver.h"
#include "tests/support/engine_fixture.h"

namespace {

using engine::Native;
using engine::NativeActivity;
using engine::NativeError;

class NativeTest : public tessaro::test::EngineTest {
 protected:
  engine::Json Query(const std::string& line) {
    // A driver made for one query is enough, because the record it reports is not kept in the
    // driver.
    rt::Driver driver(engine());
    return engine::Json::parse(driver.Execute(line));
  }
};

TEST_F(NativeTest, RemoveSplashHidesTheSplash) {
  // Shown first, so the check below cannot pass on a splash that was already hidden.
  rt::SetSplashVisible(true);
  Native::Call(Native::kMainActivity, "RemoveSplash");
  EXPECT_FALSE(rt::SplashVisible());
}

TEST_F(NativeTest, VibrationIsRecordedAndShakesForItsDuration) {
  // 12 steps of 0.5 s are 6 s.
  Step(12, 0.5f);  // past any shake an earlier test started
  ASSERT_EQ(rt::CurrentShake().x, 0);
  // Both integer widths are accepted. The amount is in milliseconds: 600 is recorded as 0.6 s.
  Native::Call(Native::kVibratorTool, "setVibrator", {NativeActivity{}, int64_t{600}});
  Native::Call(Native::kVibratorTool, "setVibrator", {NativeActivity{}, int32_t{10}});
  ASSERT_EQ(Native::Vibrations().size(), 2u);
  EXPECT_EQ(Native::Vibrations()[0].amount, 600);
  EXPECT_FLOAT_EQ(Native::Vibrations()[0].seconds, 0.6f);
  EXPECT_EQ(Native::Vibrations()[1].amount, 10);
  auto shake = rt::CurrentShake();
  // The absolute values are added because the shake may lie on either axis, and opposite signs
  // would otherwise cancel out.
  EXPECT_NE(std::abs(shake.x) + std::abs(shake.y), 0);
  // One frame of 0.7 s outlasts the longer vibration of 0.6 s.
  Step(1, 0.7f);
  shake = rt::CurrentShake();
  EXPECT_EQ(std::abs(shake.x) + std::abs(shake.y), 0);
}

TEST_F(NativeTest, ReviewIsRecorded) {
  Native::Call(Native::kReview, "Review");
  Native::Call(Native::kReview, "Review");
  EXPECT_EQ(Native::reviewRequests(), 2);
}

TEST_F(NativeTest, UnknownOrMisusedCallsThrowAndAreNotRecorded) {
  struct Case {
    std::string_view cls, method;
    std::vector<engine::NativeArg> args;
    const char* message;
  };
  // Names are case-sensitive, as "removeSplash" shows. The last two rows give the right method the
  // wrong arguments: one lacks the activity, the other passes a fraction for the whole number.
  // Each message is only a fragment to look for.
  const Case cases[] = {
      {"com.example.Missing", "RemoveSplash", {}, "native class not found"},
      {Native::kMainActivity, "removeSplash", {}, "native method not found"},
      {Native::kReview, "Rate", {}, "native method not found"},
      {Native::kMainActivity, "RemoveSplash", {int32_t{1}}, "takes no arguments"},
      {Native::kVibratorTool, "setVibrator", {int64_t{60}}, "takes (activity, whole number)"},
      {Native::kVibratorTool, "setVibrator", {NativeActivity{}, 0.5}, "takes (activity"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cls) + "." + std::string(c.method));
    // Caught by hand instead of with EXPECT_THROW, so that the message can be checked too.
    try {
      Native::Call(c.cls, c.method, c.args);
      ADD_FAILURE() << "no error";
    } catch (const NativeError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // Checked once after the loop: a single bad call that left a record would show here.
  EXPECT_TRUE(Native::Calls().empty());
  EXPECT_TRUE(Native::Vibrations().empty());
}

TEST_F(NativeTest, DriverListsTheCallsOldestFirst) {
  Native::Call(Native::kMainActivity, "RemoveSplash");
  Native::Call(Native::kVibratorTool, "setVibrator", {NativeActivity{}, int64_t{60}});
  Native::Call(Native::kReview, "Review");
  engine::Json answer = Query(R"({"cmd":"native"})");
  ASSERT_TRUE(answer["ok"].get<bool>()) << answer.dump();
  const engine::Json& calls = answer["calls"];
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0]["class"], std::string(Native::kMainActivity));
  EXPECT_EQ(calls[0]["method"], "RemoveSplash");
  EXPECT_EQ(calls[1]["method"], "setVibrator");
  // The activity has no value to print and appears as the word "activity"; the amount stays a JSON
  // number.
  EXPECT_EQ(calls[1]["args"], engine::Json::parse(R"(["activity",60])"));
  EXPECT_EQ(calls[2]["method"], "Review");
  EXPECT_FALSE(answer["splash"].get<bool>());
  EXPECT_EQ(answer["vibrations"], 1);
  EXPECT_EQ(answer["reviews"], 1);
}

TEST_F(NativeTest, EveryEngineStartsWithAnEmptyRecord) {
  Native::Call(Native::kReview, "Review");
  // The review made above must not carry over into the new engine.
  Restart();
  EXPECT_TRUE(Native::Calls().empty());
  EXPECT_EQ(Native::reviewRequests(), 0);
}

}  // namespace
