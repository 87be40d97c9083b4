// rewards/save_file.h: reading and writing the game's JSON save files.
//
// Rules:
// - Saves replace the file atomically, so a kill during a save never leaves half a file.
// - A file that exists but is not a JSON object is moved aside to "<name>.corrupt" (an older one
//   there is replaced) and one error is logged; the caller then starts from its defaults.
// - Members are read by name; a member of the wrong type keeps the default it would replace.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/json.h"

namespace save_file {

enum class ReadState { Missing, Corrupt, Loaded };
struct ReadResult {
  ReadState state = ReadState::Missing;
  engine::Json root;  // an object when Loaded
};
// Reads `path`; a corrupt file is moved aside before this returns.
ReadResult ReadObject(const std::string& path);
// Writes `root` without white space; false (logged) when the write failed.
bool WriteObject(const std::string& path, const engine::Json& root);

// The record stored at `path` (Record::FromJson of its object). A missing or unreadable file
// gives a default record: `live` becomes one too and is written to `path` first.
template <class Record>
Record ReadRecord(const std::string& path, Record& live) {
  ReadResult file = ReadObject(path);
  if (file.state == ReadState::Loaded) return Record::FromJson(file.root);
  live = Record();
  WriteObject(path, live.ToJson());
  return Record();
}

// Member readers: leave `value` alone when the member is missing or of another type.
void Read(const engine::Json& obj, const char* name, bool& value);
void Read(const engine::Json& obj, const char* name, int& value);
void Read(const engine::Json& obj, const char* name, double& value);
void Read(const engine::Json& obj, const char* name, std::string& value);
// Arrays replace the default whole when every element has the right type; a stored array shorter
// than `minLength` keeps the default's values past its end.
void Read(const engine::Json& obj, const char* name, std::vector<int>& value, size_t minLength = 0);
void Read(const engine::Json& obj, const char* name, std::vector<bool>& value,
          size_t minLength = 0);
void Read(const engine::Json& obj, const char* name, std::vector<std::string>& value,
          size_t minLength = 0);

}  // namespace save_file
