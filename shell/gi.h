// shell/gi.h: the registry of the game's services. It owns nothing: every service owns itself
// through its own Instance(); the getters only hand them out.
//
// Rules:
// - The first use of any getter sets the registry up once: logs "GI Init" through the framework
//   log and touches the services in a fixed order, so each that makes itself on first use exists.
// - EventCtrl and CmdCtrl are the current logical scene, ClownCtrl the current scene's clown
//   controller; each is null while there is none.
#pragma once

#include <string>

#include "framework/base_scene.h"
#include "framework/clown_controller.h"
#include "framework/routine_manager.h"
#include "framework/scene_controller.h"
#include "platform/data_analytics.h"
#include "platform/notification_manager.h"
#include "services/assets_manager.h"
#include "services/audio_manager.h"
#include "services/config_manager.h"
#include "services/file_manager.h"
#include "services/http_manager.h"
#include "services/language_manager.h"
#include "services/object_pool_manager.h"
#include "services/sprite_manager.h"
#include "shell/data_manager.h"
#include "ui/alert_manager.h"
#include "ui/timer.h"
#include "ui/ui_manager.h"

class GI {
 public:
  static const std::string Version;  // "1.4.1-20210620"

  static Norvane::IEventOperation* EventCtrl();
  static Norvane::ICommandOperation* CmdCtrl();
  static Norvane::ISceneController& SceneCtrl();
  static Norvane::IRoutineManager& RoutineMgr();
  static Lumo::IUIManager& UIMgr();
  static Lumo::IAlertManager& AlertMgr();
  static Lumo::IObjectPoolManager& PoolMgr();
  static Lumo::ITimerManager& TimerMgr();
  static Norvane::IClownController* ClownCtrl();
  static Lumo::IAssetsManager& AssetMgr();
  static Lumo::ISpriteManager& SpriteMgr();
  static Lumo::IAudioManager& AudioMgr();
  static Lumo::IFileManager& FileMgr();
  static Lumo::IConfigManager& Config();
  static Lumo::ILanguageManager& Language();
  // The preference store; its first use switches the engine log off (unless --verbose).
  static DataManager& Data();
  static Lumo::IHttpManager& Http();
  static Lumo::IDataAnalytics& Analytics();
  // Not touched by the set-up: the first scene's loader initialises it.
  static Lumo::INotificationManager& Notification();

 private:
  static void EnsureInit();
};
