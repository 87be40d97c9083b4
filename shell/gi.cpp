/*
 * Gives static access to the services: each accessor runs EnsureInit, then forwards to a singleton
 * or to the current scene. The first call to any of them therefore touches the listed services in
 * a fixed order, whichever one was asked for.
 */
#include "shell/gi.h"

#include "framework/log.h"

const std::string GI::Version = "1.4.1-20210620";

void GI::EnsureInit() {
  static bool done = false;
  if (done) return;
  // Set before the list runs, because the accessors it calls enter EnsureInit again; set
  // afterwards, the first touch would recurse without end.
  done = true;
  Norvane::NorvaneFrameworkLog::Info("GI Init");
  // Touch in the fixed order; services of later parts join this list as they are built.
  SceneCtrl();
  RoutineMgr();
  UIMgr();
  AlertMgr();
  PoolMgr();
  EventCtrl();
  CmdCtrl();
  TimerMgr();
  AssetMgr();
  SpriteMgr();
  // The audio manager is the loader's persistent behaviour; touching it here would make one.
  ClownCtrl();
  FileMgr();
  Config();
  Language();
  Http();
  Analytics();
  Data();
}

// The current scene itself takes the events, so the answer changes with the scene and is null
// while none is attached. Ask again after a scene change instead of keeping the pointer.
Norvane::IEventOperation* GI::EventCtrl() {
  EnsureInit();
  return Norvane::SceneController::Instance().CurScene();
}

Norvane::ICommandOperation* GI::CmdCtrl() {
  EnsureInit();
  return Norvane::SceneController::Instance().CurScene();
}

Norvane::ISceneController& GI::SceneCtrl() {
  EnsureInit();
  return Norvane::SceneController::Instance();
}

Norvane::IRoutineManager& GI::RoutineMgr() {
  EnsureInit();
  return Norvane::RoutineManager::Instance();
}

Norvane::IClownController* GI::ClownCtrl() {
  EnsureInit();
  return Norvane::ClownController::Instance();
}

Lumo::IUIManager& GI::UIMgr() {
  EnsureInit();
  return Lumo::UIManager::Instance();
}

Lumo::IAlertManager& GI::AlertMgr() {
  EnsureInit();
  return Lumo::AlertManager::Instance();
}

Lumo::IObjectPoolManager& GI::PoolMgr() {
  EnsureInit();
  return Lumo::ObjectPoolManager::Instance();
}

Lumo::ITimerManager& GI::TimerMgr() {
  EnsureInit();
  return Lumo::TimerManager::Instance();
}

Lumo::IFileManager& GI::FileMgr() {
  EnsureInit();
  return Lumo::FileManager::Instance();
}

// The first use runs DataManager's Init, which applies the release configuration and then loads
// the preference record, so prefs is set by the time this returns.
DataManager& GI::Data() {
  EnsureInit();
  return *DataManager::Instance();
}

Lumo::IAssetsManager& GI::AssetMgr() {
  EnsureInit();
  return Lumo::AssetsManager::Instance();
}

Lumo::IAudioManager& GI::AudioMgr() {
  EnsureInit();
  return Lumo::AudioManager::Instance();
}

// EnsureInit does not touch this one, so its first use through GI comes from a caller.
Lumo::INotificationManager& GI::Notification() {
  EnsureInit();
  return Lumo::NotificationManager::Instance();
}

Lumo::ISpriteManager& GI::SpriteMgr() {
  EnsureInit();
  return Lumo::SpriteManager::Instance();
}

Lumo::IConfigManager& GI::Config() {
  EnsureInit();
  return Lumo::ConfigManager::Instance();
}

Lumo::ILanguageManager& GI::Language() {
  EnsureInit();
  return Lumo::LanguageManager::Instance();
}

Lumo::IHttpManager& GI::Http() {
  EnsureInit();
  return Lumo::HttpManager::Instance();
}

Lumo::IDataAnalytics& GI::Analytics() {
  EnsureInit();
  return Lumo::DataAnalytics::Instance();
}
