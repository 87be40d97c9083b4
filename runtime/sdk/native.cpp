// Desktop stand-ins for the app's native platform classes.
#include "engine/native.h"

#include <algorithm>
#include <functional>
#include <map>

#include "engine/time.h"
#include "runtime/core/front_state.h"

namespace engine {

namespace {

// What calls leave behind for the getters to report. The handlers fill vibrations and reviews,
// while Call itself appends to calls.
struct Record {
  std::vector<NativeCall> calls;
  std::vector<Native::Vibration> vibrations;
  int reviews = 0;
};
Record& record() {
  static Record r;
  return r;
}

using Method = std::function<void(const std::vector<NativeArg>&)>;

std::string Describe(std::string_view cls, std::string_view method) {
  return std::string(cls) + "." + std::string(method);
}

void ExpectNoArgs(std::string_view cls, std::string_view method, const std::vector<NativeArg>& a) {
  if (!a.empty())
    throw NativeError("native method " + Describe(cls, method) + " takes no arguments");
}

void RemoveSplash(const std::vector<NativeArg>& args) {
  ExpectNoArgs(Native::kMainActivity, "RemoveSplash", args);
  rt::SetSplashVisible(false);
}

// The phone's vibrator takes milliseconds; the window shakes for as long.
void SetVibrator(const std::vector<NativeArg>& args) {
  int64_t amount = 0;
  // The size test comes first, so args[0] is never read from an empty list.
  bool ok = args.size() == 2 && std::holds_alternative<NativeActivity>(args[0]);
  if (ok) {
    // Both integer widths are accepted; any other type in the second place is an error, not a
    // silent zero.
    if (auto* l = std::get_if<int64_t>(&args[1]))
      amount = *l;
    else if (auto* i = std::get_if<int32_t>(&args[1]))
      amount = *i;
    else
      ok = false;
  }
  if (!ok)
    throw NativeError("native method " + Describe(Native::kVibratorTool, "setVibrator") +
                      " takes (activity, whole number)");
  constexpr int64_t kLongestMs = 5000;  // a runaway number must not shake the window for ever
  // Clamped before the division: 400 gives 0.4 s, 9000 gives 5 s and -20 gives 0. The record keeps
  // the raw amount beside the clamped seconds.
  float seconds = float(std::clamp<int64_t>(amount, 0, kLongestMs)) / 1000.f;
  record().vibrations.push_back({Time::realtimeSinceStartup(), seconds, amount});
  rt::StartShake(seconds);
}

void Review(const std::vector<NativeArg>& args) {
  ExpectNoArgs(Native::kReview, "Review", args);
  ++record().reviews;
}

// The transparent std::less<> in both maps lets Call search with a string_view without building a
// string first.
const std::map<std::string, std::map<std::string, Method, std::less<>>, std::less<>>& Classes() {
  static const std::map<std::string, std::map<std::string, Method, std::less<>>, std::less<>>
      classes = {
          {std::string(Native::kMainActivity), {{"RemoveSplash", RemoveSplash}}},
          {std::string(Native::kVibratorTool), {{"setVibrator", SetVibrator}}},
          {std::string(Native::kReview), {{"Review", Review}}},
      };
  return classes;
}

}  // namespace

// Looks up the class, then the method, and runs the handler; an unknown name or an argument the
// handler rejects throws NativeError.
void Native::Call(std::string_view className, std::string_view method,
                  std::vector<NativeArg> args) {
  auto cls = Classes().find(className);
  if (cls == Classes().end())
    throw NativeError("native class not found: " + std::string(className));
  auto m = cls->second.find(method);
  if (m == cls->second.end())
    throw NativeError("native method not found: " + Describe(className, method));
  m->second(args);
  // Recorded after the handler returns, so a call that threw leaves no entry. The move must stay
  // last, since the handler reads args.
  record().calls.push_back({std::string(className), std::string(method), std::move(args)});
}

// A reference to the live list: a later Call may move its elements, so copy what must outlast it.
const std::vector<NativeCall>& Native::Calls() { return record().calls; }
const std::vector<Native::Vibration>& Native::Vibrations() { return record().vibrations; }
int Native::reviewRequests() { return record().reviews; }
void Native::ClearRecord() { record() = Record{}; }

}  // namespace engine
