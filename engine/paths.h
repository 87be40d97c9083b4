// engine/paths.h: the folders the game reads and writes, and atomic file replacement.
//
// - persistent: `--data-dir DIR`, else $XDG_DATA_HOME/tessaro, else ~/.local/share/tessaro.
// - assets: the built data tree (`--assets DIR`); "Resources/" for templates and pictures,
//   "StreamingAssets/" for the packaged read-only data (bundles under "AssetBundle/Android/").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Paths {
 public:
  static std::string persistentDataPath();  // created on first use
  static std::string assetsPath();
  static std::string resourcesPath();        // assets + "/Resources"
  static std::string streamingAssetsPath();  // assets + "/StreamingAssets"
  static std::string temporaryCachePath();   // persistent + "/Caches"
};

namespace files {
// Replaces `path` with `bytes` atomically (temporary file in the same folder, flush, fsync,
// rename). Creates missing folders. False (and a logged error) when it fails.
bool WriteAtomic(const std::string& path, std::string_view bytes);
std::optional<std::string> ReadAll(const std::string& path);
bool Exists(const std::string& path);
}  // namespace files

}  // namespace engine
