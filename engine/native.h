// engine/native.h: calls into the app's native platform part (the phone's own classes).
//
//   engine::Native::Call(engine::Native::kMainActivity, "RemoveSplash");
//   engine::Native::Call(engine::Native::kVibratorTool, "setVibrator",
//                        {engine::NativeActivity{}, int64_t{60}});
//   engine::Native::Call(engine::Native::kReview, "Review");
//
// Rules:
// - A call names the class, the method and the arguments. Calls that go to a class's static
//   object (the activity's "instance", the review class's "INSTANCE") name just the class: the
//   desktop stand-ins have one object per class.
// - The desktop build answers with stand-ins: "RemoveSplash" hides the start-up splash,
//   "setVibrator" records a vibration and shakes the window picture for its duration, "Review"
//   records a review request. Every successful call is recorded (see Calls()).
// - An unknown class or method throws NativeError, as a missing native class would on the phone.
// - Main thread only.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

class NativeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Stands for the app's current activity when a native method takes it as an argument.
struct NativeActivity {};

using NativeArg = std::variant<bool, int32_t, int64_t, double, std::string, NativeActivity>;

struct NativeCall {
  std::string className;
  std::string method;
  std::vector<NativeArg> args;
};

class Native {
 public:
  static constexpr std::string_view kMainActivity = "com.tessaro.game.MainActivity";
  static constexpr std::string_view kVibratorTool = "com.example.vibrate.VibratorTool";
  static constexpr std::string_view kReview = "com.tessaro.game.AndroidReview";

  // Runs the method; throws NativeError when the class or the method is unknown.
  static void Call(std::string_view className, std::string_view method,
                   std::vector<NativeArg> args = {});

  // --- what the stand-ins saw (tests and the driver's "native" query) ---
  static const std::vector<NativeCall>& Calls();  // oldest first
  struct Vibration {
    double at;       // unscaled time of the call
    float seconds;   // how long the window shakes
    int64_t amount;  // the number handed to the vibrator
  };
  static const std::vector<Vibration>& Vibrations();
  static int reviewRequests();
  static void ClearRecord();
};

}  // namespace engine
