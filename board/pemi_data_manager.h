// board/pemi_data_manager.h: the store of the level progress record.
//
// Rules:
// - Created and loaded on first Instance(); the record lives for the run and is shared by
//   reference (the board keeps a pointer to `data`).
// - The file is written when first created and after each won level (the result panel raises
//   `currentLV`, then calls SaveByJson()).
#pragma once

#include <string>

#include "board/game_data.h"
#include "shell/singleton.h"

class Pemi_DataManager : public Singleton<Pemi_DataManager> {
 public:
  GameData data;
  std::string defaultJsonPath;

  void Init() override;
  void UnInit() override {}
  void SaveByJson();
  GameData ReadJsonData();
};
