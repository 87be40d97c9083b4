/*
 * Gates each native vibration call on one in-memory switch, which Reload fills from the preference
 * store and SetIsOn writes back. The three calls share a native method and differ in the amount
 * and its integer width.
 */
#include "services/visrator.h"

#include <algorithm>
#include <cstdint>

#include "engine/native.h"
#include "engine/prefs.h"

namespace Lumo {

Visrator& Visrator::Instance() {
  static Visrator instance;
  return instance;
}

void Visrator::Reload() {
  if (engine::Prefs::GetInt(firstLaunchKey) != 0) {
    Visrator_IsOn = engine::Prefs::GetInt(visratorIsOnKey) == 1;
  } else {
    engine::Prefs::SetInt(firstLaunchKey, 1);
    engine::Prefs::SetInt(visratorIsOnKey, 1);
    Visrator_IsOn = true;
  }
}

void Visrator::SetIsOn(bool on) {
  Visrator_IsOn = on;
  engine::Prefs::SetInt(visratorIsOnKey, on ? 1 : 0);
}

void Visrator::SetVibrator(float Intensity) {
  if (!Visrator_IsOn) return;
  // The product in single precision, as the vibrator's callers expect (0.7 gives 42). A NaN or
  // huge intensity must not reach an out-of-range conversion.
  float amount = Intensity * 60.0f;
  // Only NaN differs from itself. It is replaced before the clamp, whose comparisons would let it
  // through.
  if (!(amount == amount)) amount = 0;
  // The bounds lie just inside the 64-bit range of about 9.22e18, so the cast below is defined.
  amount = std::clamp(amount, -9.2e18f, 9.2e18f);
  engine::Native::Call(engine::Native::kVibratorTool, "setVibrator",
                       {engine::NativeActivity{}, static_cast<int64_t>(amount)});
}

void Visrator::SoundVibrator(Style /*style*/) {
  if (!Visrator_IsOn) return;
  engine::Native::Call(engine::Native::kVibratorTool, "setVibrator",
                       {engine::NativeActivity{}, int32_t{10}});
}

void Visrator::PlatformVibrate() {
  if (!Visrator_IsOn) return;
  engine::Native::Call(engine::Native::kVibratorTool, "setVibrator",
                       {engine::NativeActivity{}, int64_t{kPlatformVibrationMs}});
}

}  // namespace Lumo
