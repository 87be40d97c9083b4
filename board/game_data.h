// board/game_data.h: the player's level progress, saved in "gameData_0.json".
//
// Only `currentLV` is used by the game; every other member is kept as it was read (or its
// default) and written back unchanged, in this order.
#pragma once

#include <string>
#include <vector>

#include "engine/json.h"

class GameData {
 public:
  double yinYueValue = 1.0;
  double yinXiaoValue = 1.0;
  std::string playerName = "自己";
  bool isNewPlayer = true;
  int skinID = 0;
  int jiGuangID = 0;
  int currentLV = 0;  // 0 is the first (tutorial) level
  bool isShake = true;
  int currentPlayerLV = 1;
  bool isFinger = true;
  int PlayerLV = 0;
  int expValue = 0;
  bool isNewLv = true;
  int currentCanBuyCarLv = 1;
  int index = 1;
  int golds = 0;
  std::string coinsCount = "500000";
  std::string currentIncome;
  int currentCarID = 0;
  std::string LastExitTimeChou;
  int ChongCiLv = 0;
  int IncomeLv = 0;
  int packID = 0;
  std::vector<int> SkinTypeList{1, 1, 2, 1, 2, 1, 2, 1, 2};
  std::vector<int> SkinList = Leading(120, 12);
  std::vector<bool> xuanYongSkinList{true, false, false, false, false, false, false};
  std::vector<int> JGSkinList = Leading(120, 7);
  std::vector<int> packList = Leading(1, 15);
  std::vector<std::string> currentPriceList = std::vector<std::string>(50, "0");
  std::vector<std::string> PlayerLimitTimeList = std::vector<std::string>(6, "2000/1/1 10:10:10");

  engine::Json ToJson() const;
  // A record from a file's object: defaults for missing or mistyped members; a negative level
  // reads as the first level.
  static GameData FromJson(const engine::Json& obj);

  bool operator==(const GameData&) const = default;

 private:
  static std::vector<int> Leading(int first, size_t count) {
    std::vector<int> v(count, 0);
    v[0] = first;
    return v;
  }
};
