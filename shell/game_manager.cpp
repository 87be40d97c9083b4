#include "shell/game_manager.h"

#include "engine/application.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/prefs.h"
#include "engine/registry.h"
#include "platform/jh_ad_manager.h"
#include "platform/user_model.h"
#include "services/asset_download.h"
#include "services/http_manager.h"
#include "services/persistent_routines.h"
#include "shell/data_manager.h"

ENGINE_REGISTER_BEHAVIOUR(GameManager, "GameManager");

GameManager* GameManager::m_ins = nullptr;

void GameManager::Awake() {
  m_ins = this;
  node()->DontDestroyOnLoad();
  m_sceneController = &Norvane::SceneController::Instance();
  m_persistentRoutines = node()->AddBehaviour<Norvane::SceneRoutineHost>();
  // Network work outlives scene loads on this node; the HTTP envelope reads and stores the
  // player id in the preference record.
  Lumo::PersistentRoutines::SetStarter(&GameManager::StartPersistentRoutine);
  Lumo::HttpManager::Instance().SetPlayerIdStore(
      {[] {
         DataManager* d = DataManager::Instance();
         return d && d->prefs ? d->prefs->uid : 0;
       },
       [](int32_t uid) { DataManager::Instance()->SetUid(uid); }});
  // Before anything loads a bundle: the copies an earlier update completed replace the packaged
  // ones for this run.
  Lumo::AssetDownload::UseCachedBundles();
}

engine::RoutineHandle GameManager::StartPersistentRoutine(engine::Routine routine) {
  Norvane::SceneRoutineHost* host = m_ins ? m_ins->m_persistentRoutines.get() : nullptr;
  if (!host) {
    engine::Log::Error("StartPersistentRoutine: there is no GameManager");
    return {};
  }
  return host->StartRoutine(std::move(routine));
}

void GameManager::Start() {
  JHADManager::Instance().Init();
  Lumo::UserModel::Instance().LogIn();
  // Bundles that changed on the asset server arrive now and are read from the next start on.
  Lumo::AssetDownload update;
  update.Start([] { engine::Log::Info("[AssetDownload] the bundle cache is up to date"); },
               nullptr);
}

void GameManager::Update() {
  // A frame with no scene class attached has nothing to drive.
  if (Norvane::BaseScene* scene = m_sceneController ? m_sceneController->CurScene() : nullptr)
    scene->Update();
  if (engine::Input::GetKeyDown(engine::Key::Escape)) engine::Application::Quit();
}

void GameManager::SavePreferences() {
  // The engine's store is already written at every change; the game's own file is not.
  engine::Prefs::Save();
  DataManager::Instance()->Save();
}

void GameManager::OnApplicationPause(bool paused) {
  if (paused) SavePreferences();
}

void GameManager::OnApplicationQuit() { SavePreferences(); }

void GameManager::OnDestroy() {
  if (m_ins == this) {
    m_ins = nullptr;
    Lumo::PersistentRoutines::SetStarter(nullptr);
  }
}
