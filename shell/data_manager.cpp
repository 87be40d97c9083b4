#include "shell/data_manager.h"

#include <filesystem>
#include <system_error>

#include "engine/log.h"
#include "engine/paths.h"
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
  // The shared save-file reader: regular files of at most 1 MB, numbered copies of damaged files,
  // and an unreadable file left alone.
  const std::string path = Lumo::FileManager::Instance().GetSavePath() + kFileName;
  std::error_code ec;
  if (std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) == 0) {
    prefs = Prefs{};  // an empty file is a first start, as a missing one
    Save();
    return;
  }
  engine::files::SaveObject saved = engine::files::LoadSaveObject(path);
  held_ = saved.state == engine::files::SaveObjectState::Held;
  if (saved.state == engine::files::SaveObjectState::Missing) {
    // A first start: the fresh record is what a missing file reads as, so it is written only
    // when it changes (SetUid) or when the game saves at pause and quit.
    prefs = Prefs{};
    return;
  }
  if (saved.state == engine::files::SaveObjectState::Loaded) {
    try {
      Prefs read;
      from_json(saved.root, read);
      prefs = read;
      return;
    } catch (const std::exception& e) {
      // Keep the unreadable record for a look, and start the player afresh.
      std::string kept = engine::files::KeepCorruptCopy(path);
      if (kept.empty()) {
        held_ = true;
        engine::Log::Error(std::string("[DataManager] ") + kFileName +
                           " is not a preference record (" + e.what() +
                           ") and could not be moved aside; it is left as it is");
      } else {
        engine::Log::Error(std::string("[DataManager] ") + kFileName +
                           " is not a preference record (" + e.what() + "); moved aside as " +
                           std::filesystem::path(kept).filename().string());
      }
    }
  }
  prefs = Prefs{};
  Save();
}

void DataManager::Save() {
  if (!prefs || held_) return;  // a file we could not read is never written over
  Lumo::FileManager::Instance().SaveFile(
      kFileName, GameUtility::Serialization::Serialize_Json_ContentOnly(*prefs));
}

void DataManager::SetUid(int32_t uid) {
  Read();
  if (prefs->uid == uid) return;
  prefs->uid = uid;
  Save();
}
