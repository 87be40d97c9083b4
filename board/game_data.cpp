/*
 * Converts the player's record to and from JSON through a single member visitor, so saving and
 * loading use the same keys. A member left out of that visitor is neither written nor read back.
 */
#include "board/game_data.h"

#include "rewards/save_file.h"

// One list of members keeps the file's order and the reader in step.
template <class Visit>
static void EachMember(GameData& d, Visit&& v) {
  // Each string is the key in the saved file, so changing one makes existing saves fall back to
  // the default for that member.
  v("yinYueValue", d.yinYueValue);
  v("yinXiaoValue", d.yinXiaoValue);
  v("playerName", d.playerName);
  v("isNewPlayer", d.isNewPlayer);
  v("skinID", d.skinID);
  v("jiGuangID", d.jiGuangID);
  v("currentLV", d.currentLV);
  v("isShake", d.isShake);
  v("currentPlayerLV", d.currentPlayerLV);
  v("isFinger", d.isFinger);
  v("PlayerLV", d.PlayerLV);
  v("expValue", d.expValue);
  v("isNewLv", d.isNewLv);
  v("currentCanBuyCarLv", d.currentCanBuyCarLv);
  v("index", d.index);
  v("golds", d.golds);
  v("coinsCount", d.coinsCount);
  v("currentIncome", d.currentIncome);
  v("currentCarID", d.currentCarID);
  v("LastExitTimeChou", d.LastExitTimeChou);
  v("ChongCiLv", d.ChongCiLv);
  v("IncomeLv", d.IncomeLv);
  v("packID", d.packID);
  v("SkinTypeList", d.SkinTypeList);
  v("SkinList", d.SkinList);
  v("xuanYongSkinList", d.xuanYongSkinList);
  v("JGSkinList", d.JGSkinList);
  v("packList", d.packList);
  v("currentPriceList", d.currentPriceList);
  v("PlayerLimitTimeList", d.PlayerLimitTimeList);
}

engine::Json GameData::ToJson() const {
  engine::Json j = engine::Json::object();
  // The visitor takes a mutable reference so that loading can fill the record; this const object
  // therefore has to be copied first.
  GameData copy = *this;
  EachMember(copy, [&j](const char* name, const auto& value) { j[name] = value; });
  return j;
}

GameData GameData::FromJson(const engine::Json& obj) {
  GameData d;
  EachMember(d, [&obj](const char* name, auto& value) { save_file::Read(obj, name, value); });
  if (d.currentLV < 0) d.currentLV = 0;
  return d;
}
