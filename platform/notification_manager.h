// platform/notification_manager.h: local notifications, for example a reminder some time after
// the player leaves.
//
//   GI::Notification().Init();                                   // once, by the first scene
//   int id = GI::Notification().ExitGame("想你了", "回来继续闯关吧", 3600);
//   GI::Notification().CancelScheduled(id);
//
// Rules:
// - Every notification goes on the channel "ExitGame"; its fire time is now + the delay.
// - The manager forwards to the device implementation (`NotificationAndroid`, over the engine's
//   local notifications). `NotificationEditor` is a logging double for runs that want nothing
//   scheduled.
// - A failure of the platform while registering the channel is logged by Init() and the game
//   goes on without notifications; failures of the other calls reach the caller.
// - Main thread only.
#pragma once

#include <memory>
#include <string>

namespace Lumo {

class INotification {
 public:
  virtual ~INotification() = default;
  virtual void Init() = 0;
  // Schedules one notification `_delayTime` seconds from now; answers its id.
  virtual int ExitGame(const std::string& _title, const std::string& _desc, double _delayTime) = 0;
  // Cancels `_id` while it is still waiting; anything else is left alone.
  virtual void CancelScheduled(int _id) = 0;
};

class INotificationManager : public INotification {};

class NotificationAndroid : public INotification {
 public:
  static constexpr const char* kChannelId = "ExitGame";
  static constexpr const char* kChannelName = "ExitGame Channel";
  static constexpr int kImportanceHigh = 4;
  static constexpr const char* kChannelDescription = "Generic notifications";

  void Init() override;
  int ExitGame(const std::string& _title, const std::string& _desc, double _delayTime) override;
  void CancelScheduled(int _id) override;
};

class NotificationEditor : public INotification {
 public:
  void Init() override;
  int ExitGame(const std::string& _title, const std::string& _desc, double _delayTime) override;
  void CancelScheduled(int _id) override;
};

class NotificationManager : public INotificationManager {
 public:
  static NotificationManager& Instance();

  void Init() override;
  int ExitGame(const std::string& _title, const std::string& _desc, double _delayTime) override;
  void CancelScheduled(int _id) override;

 private:
  NotificationManager();
  std::unique_ptr<INotification> notification;
};

}  // namespace Lumo
