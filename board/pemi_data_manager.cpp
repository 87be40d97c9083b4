/*
 * Loads the progress record from a JSON file at Init and writes it back on request.
 */
#include "board/pemi_data_manager.h"

#include "engine/log.h"
#include "engine/paths.h"
#include "rewards/save_file.h"

void Pemi_DataManager::Init() {
  // Set before the read, which uses this path.
  defaultJsonPath = engine::Paths::persistentDataPath() + "/gameData_0.json";
  engine::Log::Info(defaultJsonPath);
  data = ReadJsonData();
}

void Pemi_DataManager::SaveByJson() { save_file::WriteObject(defaultJsonPath, data.ToJson()); }

GameData Pemi_DataManager::ReadJsonData() { return save_file::ReadRecord(defaultJsonPath, data); }
