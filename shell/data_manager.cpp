#include "shell/data_manager.h"

#include <filesystem>
#include <system_error>

#include "engine/log.h"
#include "services/file_manager.h"
#include "services/game_utility.h"
#include "shell/global_config.h"

void to_json(engine::Json& j, const Prefs& p) { j = engine::Json{{"uid", p.uid}}; }

void from_json(const engine::Json& j, Prefs& p) {
  if (!j.is_object()) throw GameUtility::Serialization::JsonTypeError("Prefs: not an object");
  Prefs out;
  if (auto it = j.find("uid"); it != j.end()) {
    if (!it->is_number_integer() || !std::in_range<int32_t>(it->get<int64_t>()))
      throw GameUtility::Serialization::JsonTypeError("Prefs: uid is not a 32-bit number");
    out.uid = it->get<int32_t>();
  }
  p = out;
}

void DataManager::Init() {
  OnLineConfig();
  Read();
}

void DataManager::OnLineConfig() {
  engine::Log::SetEnabled(false);
  GlobalConfig::curChannel = GameChannel::google;
  GlobalConfig::release = true;
}

void DataManager::Read() {
  if (prefs) return;
  Lumo::FileManager& files = Lumo::FileManager::Instance();
  std::string content = files.GetFileContent(kFileName);
  if (!content.empty()) {
    try {
      prefs = GameUtility::Serialization::Deserialize_Json_ContentOnly<Prefs>(content);
      return;
    } catch (const std::exception& e) {
      // Keep the unreadable file for a look, and start the player afresh.
      std::string path = files.GetSavePath() + kFileName;
      std::error_code ec;
      std::filesystem::rename(path, path + ".corrupt", ec);
      engine::Log::Error(std::string("[DataManager] ") + kFileName +
                         " is not a preference record (" + e.what() + "); moved aside as " +
                         kFileName + ".corrupt");
    }
  }
  prefs = Prefs{};
  Save();
}

void DataManager::Save() {
  if (!prefs) return;
  Lumo::FileManager::Instance().SaveFile(
      kFileName, GameUtility::Serialization::Serialize_Json_ContentOnly(*prefs));
}

void DataManager::SetUid(int32_t uid) {
  Read();
  if (prefs->uid == uid) return;
  prefs->uid = uid;
  Save();
}
