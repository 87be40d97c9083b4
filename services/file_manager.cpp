/*
 * Reads and writes small save files by name in the save folder, and byte files at full paths. Both
 * SaveFile forms end in WriteUnlessEmpty, and the forms taking a name go through GetSavePath,
 * which creates the folder first.
 */
#include "services/file_manager.h"

#include <filesystem>
#include <system_error>

#include "engine/log.h"
#include "engine/paths.h"

namespace Lumo {

namespace {
// True here can also mean that nothing was written, so saving empty content is no way to clear a
// file.
bool WriteUnlessEmpty(const std::string& path, std::string_view bytes) {
  if (bytes.empty() && engine::files::Exists(path)) return true;
  return engine::files::WriteAtomic(path, bytes);
}
}  // namespace

FileManager& FileManager::Instance() {
  static FileManager instance;
  return instance;
}

std::string FileManager::GetSavePath() {
  std::string path = engine::Paths::persistentDataPath() + "/SaveData/";
  std::error_code ec;
  // A folder that already exists is no error. After a failure the path is still returned, and the
  // caller's own file access has to report the problem.
  std::filesystem::create_directories(path, ec);
  if (ec) engine::Log::Error("[FileManager] cannot create " + path + ": " + ec.message());
  return path;
}

bool FileManager::SaveFile(std::string_view name, std::string_view content) {
  return WriteUnlessEmpty(GetSavePath() + std::string(name), content);
}

bool FileManager::SaveFile(const std::string& _path, const std::vector<uint8_t>& _data) {
  std::error_code ec;
  auto folder = std::filesystem::path(_path).parent_path();
  // A bare file name has no parent path and skips this check.
  if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
    engine::Log::Error("[FileManager] cannot write " + _path + ": its folder does not exist");
    return false;
  }
  return WriteUnlessEmpty(
      _path, std::string_view(reinterpret_cast<const char*>(_data.data()), _data.size()));
}

std::string FileManager::GetFileContent(std::string_view name) {
  return engine::files::ReadAll(GetSavePath() + std::string(name)).value_or(std::string());
}

}  // namespace Lumo
