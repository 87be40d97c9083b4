// rewards/save_file.h: reading and writing the game's JSON save files.
//
// Rules:
// - Saves replace the file atomically, so a kill during a save never leaves half a file.
// - Only a regular file of at most 1 MB is read. One that is not a JSON object is moved aside to
//   "<name>.corrupt" (".corrupt.1", ".corrupt.2" when those are taken, so an earlier copy is
//   kept) and one error is logged; the caller then starts from its defaults.
// - A file that cannot be read (no permission, a FIFO, a device) is left in place with one error:
//   the caller runs on its defaults and every later WriteObject to it is refused for the run.
// - Members are read by name. An integral number written as a float reads as the integer; a
//   member that cannot be read keeps the default it would replace, with one warning naming it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/json.h"

namespace save_file {

enum class ReadState { Missing, Corrupt, Loaded, Unreadable };
struct ReadResult {
  ReadState state = ReadState::Missing;
  engine::Json root;  // an object when Loaded
};
// Reads `path`; a corrupt file is moved aside before this returns.
ReadResult ReadObject(const std::string& path);
// Writes `root` without white space; false (logged) when the write failed or the file is one
// that could not be read.
bool WriteObject(const std::string& path, const engine::Json& root);

// The record stored at `path` (Record::FromJson of its object). A missing or corrupt file gives
// a default record: `live` becomes one too and is written to `path` first. A file that cannot be
// read gives a default record and is not written.
template <class Record>
Record ReadRecord(const std::string& path, Record& live) {
  ReadResult file = ReadObject(path);
  if (file.state == ReadState::Loaded) return Record::FromJson(file.root);
  if (file.state == ReadState::Unreadable) return Record();
  live = Record();
  WriteObject(path, live.ToJson());
  return Record();
}

// Member readers: leave `value` alone when the member is missing or of another type (warned).
void Read(const engine::Json& obj, const char* name, bool& value);
void Read(const engine::Json& obj, const char* name, int& value);
void Read(const engine::Json& obj, const char* name, double& value);
// A whole number of any size, brought into lo..hi.
void ReadClamped(const engine::Json& obj, const char* name, int& value, int lo, int hi);
void Read(const engine::Json& obj, const char* name, std::string& value);
// Arrays replace the default whole when every element has the right type; a stored array shorter
// than `minLength` keeps the default's values past its end.
void Read(const engine::Json& obj, const char* name, std::vector<int>& value, size_t minLength = 0);
void Read(const engine::Json& obj, const char* name, std::vector<bool>& value,
          size_t minLength = 0);
void Read(const engine::Json& obj, const char* name, std::vector<std::string>& value,
          size_t minLength = 0);

}  // namespace save_file
