// services/file_manager.h: the game's small save files, in the save folder of the writable data
// folder ("<persistent>/SaveData/"), and byte files at full paths.
//
// Rules:
// - Every write replaces the file atomically (temporary file beside it, then rename), so a kill
//   mid-write leaves the old content or the new, never half of it.
// - Empty content creates a missing file empty and leaves an existing one unchanged.
// - The save folder follows the engine's writable folder of the moment (tests restart engines on
//   other folders) and is created when asked for.
// - Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Lumo {

class IFileManager {
 public:
  virtual ~IFileManager() = default;
  // Text file `name` in the save folder. False (and a logged error) when it cannot be written.
  virtual bool SaveFile(std::string_view name, std::string_view content) = 0;
  // Byte file at the full path `_path`; its folder must exist (false and a logged error if not).
  virtual bool SaveFile(const std::string& _path, const std::vector<uint8_t>& _data) = 0;
  // The whole text of `name` in the save folder; empty when it is missing.
  virtual std::string GetFileContent(std::string_view name) = 0;
  // The save folder with a trailing "/", created when missing.
  virtual std::string GetSavePath() = 0;
};

class FileManager : public IFileManager {
 public:
  static FileManager& Instance();

  bool SaveFile(std::string_view name, std::string_view content) override;
  bool SaveFile(const std::string& _path, const std::vector<uint8_t>& _data) override;
  std::string GetFileContent(std::string_view name) override;
  std::string GetSavePath() override;
};

}  // namespace Lumo
