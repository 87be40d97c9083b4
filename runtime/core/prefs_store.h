// runtime/core/prefs_store.h: the preference store behind engine::Prefs, loaded on first use.
#pragma once

#include <string>
#include <string_view>

#include "engine/json.h"

namespace rt {

class PrefsStore {
 public:
  static PrefsStore& Get();
  const engine::Json* Find(std::string_view key, const char* type);
  void Set(std::string_view key, const char* type, engine::Json value);
  void Erase(std::string_view key);
  void Clear();
  bool Has(std::string_view key);
  void Write();  // queued to the save worker now, whether or not anything changed
  void Save();   // Write, and back once it is on disk
  // Writes the changes made since the last write: the engine calls it at the end of every frame
  // and when it goes, so a change is queued by the end of the frame that made it and is on disk
  // a flush later (before any pause or quit returns).
  void Flush();
  void Reset();  // forget what was loaded (a new engine, a new data folder)

 private:
  bool EngineRunning();  // false (one error) before an engine exists
  void EnsureLoaded();
  std::string FilePath() const;
  bool loaded_ = false;
  bool held_ = false;
  bool pending_ = false;      // changed since the last write
  bool warnedEarly_ = false;  // the file is there but could not be read: never written over
  engine::Json values_ = engine::Json::object();
};

}  // namespace rt
