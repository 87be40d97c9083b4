#include "shell/main_manager.h"

#include "engine/scene.h"

MainManager& MainManager::Instance() {
  static MainManager manager;
  return manager;
}

void MainManager::Init() {
  m_dicUpdate.Init();
  m_dicOneSecondEvent.Init();
  m_dicEFSwitchEvent.Init();
}

void MainManager::RemoveAtAll() { engine::Resources::UnloadUnusedAssets(); }
