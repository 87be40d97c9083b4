/*
 * Keeps one manager per process, whose Init() empties all three registries together, and passes
 * picture reads to the host, if there is one.
 */
#include "shell/main_manager.h"

#include "engine/scene.h"
#include "shell/main_host.h"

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

void MainManager::GetWinPictrue(engine::RawImage* raw) {
  if (MainHost* host = Com.get()) host->ReadWinPictrue(raw);
}
