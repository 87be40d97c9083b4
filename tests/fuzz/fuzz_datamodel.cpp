// The preference record "DataModel.lumo", read from the save folder as at start.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/log.h"
#include "services/file_manager.h"
#include "shell/data_manager.h"
#include "tests/fuzz/fuzz_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tessaro::fuzz::FuzzEngine();
  // Runs for the first input only. The manager is created before logging is switched off, and the
  // same object then serves all later inputs.
  static DataManager* manager = [] {
    DataManager* m = DataManager::Instance();
    engine::Log::SetEnabled(false);
    return m;
  }();
  std::string folder = Lumo::FileManager::Instance().GetSavePath();
  std::filesystem::create_directories(folder);
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // Read opens it.
  std::ofstream(folder + DataManager::kFileName, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  // Clears the record left by the previous input, so that Read begins without it.
  manager->prefs.reset();
  manager->Read();
  return 0;
}
