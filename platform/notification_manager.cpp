/*
 * Schedules and cancels local notifications through an interface with two implementations, one
 * over the engine's notifications and one that just writes to the log. The manager owns the device
 * implementation and passes each call on to it. Init has to come before ExitGame, because it
 * registers the channel that the scheduled notifications name.
 */
#include "platform/notification_manager.h"

#include <cmath>
#include <exception>
#include <sstream>

#include "engine/log.h"
#include "engine/notifications.h"

namespace Lumo {

namespace {
// "60" for a whole number of seconds, "1.5" otherwise.
std::string Seconds(double s) {
  // Default stream formatting drops trailing zeros and keeps six significant digits, so 3600.0
  // prints as 3600.
  std::ostringstream out;
  out << s;
  return out.str();
}
}  // namespace

void NotificationAndroid::Init() {
  engine::Notifications::RegisterChannel(
      {kChannelId, kChannelName, kImportanceHigh, kChannelDescription});
}

int NotificationAndroid::ExitGame(const std::string& _title, const std::string& _desc,
                                  double _delayTime) {
  // A delay that is not a number would make no fire time at all; it fires at once instead.
  double delay = std::isfinite(_delayTime) ? std::max(0.0, _delayTime) : 0.0;
  // Seconds become milliseconds, rounded to the nearest: a delay of 1.5 adds 1500, and a negative
  // one was raised to 0 above, so it adds nothing.
  int64_t fireAt = engine::Notifications::Now() + static_cast<int64_t>(std::llround(delay * 1000));
  return engine::Notifications::Schedule(kChannelId, _title, _desc, fireAt);
}

void NotificationAndroid::CancelScheduled(int _id) {
  if (engine::Notifications::IsScheduled(_id)) engine::Notifications::Cancel(_id);
}

void NotificationEditor::Init() { engine::Log::Info("notification init"); }

int NotificationEditor::ExitGame(const std::string& _title, const std::string& _desc,
                                 double _delayTime) {
  engine::Log::Info("ExitGame notification title:" + _title + " content:" + _desc +
                    " delay:" + Seconds(_delayTime));
  // Nothing was scheduled, so there is no real id; each call answers the same 0.
  return 0;
}

void NotificationEditor::CancelScheduled(int _id) {
  engine::Log::Info("cancel notification id:" + std::to_string(_id));
}

// The choice of implementation is made here; the other methods know just the interface.
NotificationManager::NotificationManager()
    : notification(std::make_unique<NotificationAndroid>()) {}

NotificationManager& NotificationManager::Instance() {
  static NotificationManager instance;
  return instance;
}

void NotificationManager::Init() {
  // Without notifications the game still runs: the failure is logged here and goes no further.
  try {
    notification->Init();
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("notification init failed: ") + e.what());
  } catch (...) {
    // Catches what is thrown without deriving from std::exception, which has no message to log.
    engine::Log::Error("notification init failed");
  }
}

int NotificationManager::ExitGame(const std::string& _title, const std::string& _desc,
                                  double _delayTime) {
  return notification->ExitGame(_title, _desc, _delayTime);
}

void NotificationManager::CancelScheduled(int _id) { notification->CancelScheduled(_id); }

}  // namespace Lumo
