// engine/paths.h: the folders the game reads and writes, and atomic file replacement.
//
// - persistent: `--data-dir DIR`, else $XDG_DATA_HOME/tessaro, else ~/.local/share/tessaro.
// - assets: the built data tree (`--assets DIR`); "Resources/" for templates and pictures,
//   "StreamingAssets/" for the packaged read-only data (bundles under "AssetBundle/Android/").
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/json.h"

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
// Replaces `path` with `bytes` atomically (temporary "<path>.tmp<pid>" in the same folder, flush,
// fsync, rename, fsync of the folder). Creates missing folders. False (and a logged error) when
// it fails; the old file is then left as it was. A file that already holds `bytes` is left as it
// is (no write, no flush).
bool WriteAtomic(const std::string& path, std::string_view bytes);
// The same write made by the save worker, off the calling thread: for saves the game makes while
// it plays, whose caller need not know at once whether they worked. Saves of one file land in the
// order they were queued (a queued one that has not begun is replaced by a later one), and every
// function here that reads or writes `path` first waits for its queued saves. A failure is logged
// as WriteAtomic logs it, once the engine's thread next queues a save, ends a frame or waits.
void WriteAtomicLater(const std::string& path, std::string bytes);
// Between the two: the bytes are written to the temporary file now, and only the flush and the
// rename are left to the save worker. False (and a logged error) when the file cannot be written
// at all: a missing or read-only folder, a full disk, a folder in the file's place. A failure of
// the flush or the rename itself (rare: a disk error) is only logged, as for WriteAtomicLater.
// For saves whose caller must know at once that they cannot be made, without waiting for the disk.
bool WriteAtomicSoon(const std::string& path, std::string_view bytes);
// Waits until every queued save has landed or failed (the engine does at pause, quit and exit).
void FinishWrites();
std::optional<std::string> ReadAll(const std::string& path);
bool Exists(const std::string& path);

// Save files and preferences: at most 1 MB each.
inline constexpr size_t kSaveFileLimit = 1 << 20;

enum class SaveFileState {
  Missing,     // no file: start from the defaults
  Loaded,      // `text` holds the file
  Unreadable,  // not a regular file, or it cannot be opened or read: leave it alone
  TooLarge,    // a regular file over the limit: treated like a corrupt one
};
struct SaveFileText {
  SaveFileState state = SaveFileState::Missing;
  std::string text;
  std::string error;  // why it is Unreadable or TooLarge
};
// Reads a save file: first removes the temporaries that a killed write of this file left beside
// it, then opens `path` (links followed) without blocking, and reads it only when it is a regular
// file of at most `limit` bytes. FIFOs, devices and folders are never read.
SaveFileText ReadSaveFile(const std::string& path, size_t limit = kSaveFileLimit);
// Moves a corrupt save file aside as "<path>.corrupt", or ".corrupt.1" and ".corrupt.2" when the
// earlier names are taken, so a kept copy is never replaced by a later one; with all three taken
// the last is reused. Answers the name it was moved to, or empty when the move failed.
std::string KeepCorruptCopy(const std::string& path);

enum class SaveObjectState {
  Missing,   // no file
  Loaded,    // `root` is the file's object
  SetAside,  // not a JSON object (or too large): moved aside with KeepCorruptCopy
  Held,      // unreadable, or corrupt and could not be moved: left in place, never write over it
};
struct SaveObject {
  SaveObjectState state = SaveObjectState::Missing;
  Json root = Json::object();  // the file's object when Loaded, else empty
};
// The JSON object stored in a save file (ReadSaveFile). Every state but Missing and Loaded logs
// one error naming the file and what became of it.
SaveObject LoadSaveObject(const std::string& path);
}  // namespace files

}  // namespace engine
