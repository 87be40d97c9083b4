// shell/data_manager.h: the player's preference record `Prefs` in "DataModel.lumo" of the save
// folder, and the release configuration.
//
//   int uid = DataManager::Instance()->prefs->uid;
//   DataManager::Instance()->SetUid(answerUid);  // saved at once when it changed
//
// Rules:
// - The first Instance() applies the release configuration (the engine log goes off for the
//   rest of the run unless the game was started with --verbose) and reads the file.
// - A missing file gives a fresh record (uid 0), written when it changes or at the next Save()
//   (a missing file reads as that record again). A file that is not the record's
//   JSON is moved aside as "DataModel.lumo.corrupt" (".corrupt.1", ".corrupt.2" when earlier
//   copies are kept), one error is logged, and a fresh record is saved in its place. A file that
//   cannot be read (not a regular file, no permission) is left alone: the run goes on with a
//   fresh record and never writes over it.
// - Save() writes the whole file atomically; the game manager saves at pause and quit.
// - Main thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/json.h"
#include "shell/singleton.h"

struct Prefs {
  int32_t uid = 0;
};
void to_json(engine::Json& j, const Prefs& p);
void from_json(const engine::Json& j, Prefs& p);

class DataManager : public Singleton<DataManager> {
 public:
  static constexpr const char* kFileName = "DataModel.lumo";

  std::optional<Prefs> prefs;  // the loaded record; set once Read() ran

  void Init() override;
  void Read();
  void Save();
  void OnLineConfig();
  // Sets the server user id and saves when it changed.
  void SetUid(int32_t uid);

 private:
  bool held_ = false;  // the file on disk could not be read: never write over it
};
