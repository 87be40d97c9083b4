// Save files and preferences, read from the data folder the way the game reads them at start:
// the level record and the reward record through the save-file reader, then the preference
// store. The input is each file's whole content.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "board/game_data.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "rewards/hd_json_data.h"
#include "rewards/save_file.h"
#include "runtime/core/prefs_store.h"
#include "tests/fuzz/fuzz_engine.h"

namespace {
void Put(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tessaro::fuzz::FuzzEngine();
  static const bool quiet = (engine::Log::SetEnabled(false), true);
  (void)quiet;
  const std::string folder = engine::Paths::persistentDataPath();
  for (const char* name : {"/gameData_0.json", "/HD_Data.json"}) {
    Put(folder + name, data, size);
    save_file::ReadResult r = save_file::ReadObject(folder + name);
    if (r.state == save_file::ReadState::Loaded) {
      GameData::FromJson(r.root);
      HD_JsonData::FromJson(r.root);
    }
  }
  Put(folder + "/prefs.json", data, size);
  rt::PrefsStore& prefs = rt::PrefsStore::Get();
  prefs.Reset();
  prefs.Has("bgmVolumeKey");
  prefs.Find("MyBest", "int");
  return 0;
}
