// services/visrator.h: the vibration switch and the calls into the native vibrator.
//
// Rules:
// - The switch is read from the preference store on first use of Instance() (never before the
//   engine has started): the first launch writes "VisratorFirstLauch" = 1 and
//   "visratorIsOnKey" = 1; later launches are on exactly when "visratorIsOnKey" is 1.
// - With vibration off the three vibration calls do nothing.
// - A native error (no vibrator class) reaches the caller.
#pragma once

#include <string_view>

namespace Lumo {

class Visrator {
 public:
  enum class Style { Default = 0, Style1519 = 1, Style1520 = 2, Style1521 = 3 };
  static constexpr std::string_view visratorIsOnKey = "visratorIsOnKey";
  static constexpr std::string_view firstLaunchKey = "VisratorFirstLauch";
  // What the platform's own short vibration hands the vibrator.
  static constexpr int kPlatformVibrationMs = 60;

  static Visrator& Instance();

  bool IsOn() const { return Visrator_IsOn; }
  void SetIsOn(bool on);  // stores the switch as 1 or 0

  // The vibrator gets the activity and intensity x 60, truncated to a 64-bit whole number.
  void SetVibrator(float Intensity);
  // The vibrator gets the activity and the 32-bit number 10; `style` changes nothing here.
  void SoundVibrator(Style style = Style::Default);
  void PlatformVibrate();

  // Reads the switch from the preference store again (tests restart the engine).
  void Reload();

 private:
  Visrator() { Reload(); }
  bool Visrator_IsOn = true;
};

}  // namespace Lumo
