// engine/notifications.h: the device's local notifications: channels, scheduling, query, cancel.
//
//   engine::Notifications::RegisterChannel({"ExitGame", "ExitGame Channel", 4, "..."});
//   int id = engine::Notifications::Schedule("ExitGame", "Come back", "", Notifications::Now() +
//   60000);
//
// Rules:
// - The schedule outlives the game: it is kept in "notifications.json" of the writable data
//   folder (replaced atomically at every change), so it survives a restart.
// - A notification whose time has come is delivered on the next frame while the game runs, and
//   at the next start when it fell due while the game was closed. The desktop shows it through
//   its notification service (over the session bus); without one it is written to the engine log.
// - Ids are whole numbers from 1, never reused in one data folder.
// - Times are milliseconds of the wall clock since 1970 (see Now()).
// - Main thread only.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

class NotificationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct NotificationChannel {
  std::string id;
  std::string name;
  int importance = 3;  // 4: high
  std::string description;
};

struct LocalNotification {
  int id = 0;
  std::string channel;
  std::string title;
  std::string text;  // may be empty: the title alone
  int64_t fireAt = 0;
  // Delivered ones only: when, and how ("desktop" or "log").
  int64_t deliveredAt = 0;
  std::string via;
};

class Notifications {
 public:
  // Registers or updates a channel. An empty id throws NotificationError.
  static void RegisterChannel(const NotificationChannel& channel);
  static std::vector<NotificationChannel> Channels();

  // Schedules a notification on a registered channel and returns its id; an unknown channel
  // throws NotificationError.
  static int Schedule(const std::string& channel, const std::string& title, const std::string& text,
                      int64_t fireAt);
  // Still waiting to be delivered.
  static bool IsScheduled(int id);
  // Takes a waiting notification off the schedule; any other id is left alone.
  static void Cancel(int id);

  static std::vector<LocalNotification> Scheduled();  // by fire time
  static std::vector<LocalNotification> Delivered();  // the last 32, oldest first

  static int64_t Now();
};

}  // namespace engine
