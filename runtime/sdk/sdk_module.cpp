// The stand-ins' module: a fresh record for every engine, the adverts' frame, and the driver's
// "native", "ads" and "notifications" commands.
#include <memory>
#include <type_traits>

#include "engine/driver.h"
#include "engine/native.h"
#include "engine/time.h"
#include "runtime/core/front_state.h"
#include "runtime/core/module.h"
#include "runtime/sdk/ad_stand_in.h"
#include "runtime/sdk/notification_stand_in.h"

namespace rt {
namespace {

// NativeActivity carries no value to show, so a fixed word stands for it; the other alternatives
// convert to JSON directly.
engine::Json ArgToJson(const engine::NativeArg& arg) {
  return std::visit(
      [](const auto& v) -> engine::Json {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, engine::NativeActivity>)
          return "activity";
        else
          return v;
      },
      arg);
}

// Reports calls that completed, as rejected ones are not recorded. Vibrations appear as a count
// only.
engine::Json NativeQuery(const engine::Json&) {
  engine::Json calls = engine::Json::array();
  for (const engine::NativeCall& c : engine::Native::Calls()) {
    engine::Json args = engine::Json::array();
    for (const engine::NativeArg& a : c.args) args.push_back(ArgToJson(a));
    calls.push_back({{"class", c.className}, {"method", c.method}, {"args", args}});
  }
  return {{"calls", calls},
          {"splash", SplashVisible()},
          {"vibrations", engine::Native::Vibrations().size()},
          {"reviews", engine::Native::reviewRequests()}};
}

class SdkModule final : public Module {
 public:
  SdkModule() {
    engine::Native::ClearRecord();
    ads::Reset();
    notifications::Reset();
    engine::Driver::Register("native", NativeQuery);
    engine::Driver::Register("ads", ads::DriverCommand);
    engine::Driver::Register("notifications", notifications::DriverQuery);
  }
  ~SdkModule() override {
    // The commands go first, so none is left registered while the state behind them is cleared.
    engine::Driver::Unregister("native");
    engine::Driver::Unregister("ads");
    engine::Driver::Unregister("notifications");
    ads::Reset();
    notifications::Reset();
  }
  const char* name() const override { return "sdk"; }
  // After the canvas (order 400) has handled the pointer, before game Update.
  void EarlyUpdate() override {
    // Adverts advance by unscaled time, so the game's time scale does not slow them. Notifications
    // need no delta because they compare against the wall clock.
    ads::Tick(engine::Time::unscaledDeltaTime());
    notifications::Tick();
  }
};

}  // namespace
}  // namespace rt

// 600 is the module's order, which places its EarlyUpdate after the canvas at 400.
RT_REGISTER_MODULE(Sdk, 600, [](rt::Engine&) { return std::make_unique<rt::SdkModule>(); });
