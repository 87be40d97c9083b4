#include "engine/paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/log.h"
#include "runtime/core/paths_state.h"

namespace fs = std::filesystem;

namespace rt {

PathsState& Folders() {
  static PathsState p;
  return p;
}

std::string DefaultPersistentPath() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return std::string(xdg) + "/tessaro";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::string(home) + "/.local/share/tessaro";
  return (fs::temp_directory_path() / "tessaro").string();
}

std::string DefaultAssetsPath() {
  if (const char* env = std::getenv("TESSARO_ASSETS"); env && *env) return env;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // An installed layout keeps the data tree beside the binary.
    for (fs::path p : {exe.parent_path() / "data", exe.parent_path().parent_path() / "data"})
      if (fs::is_directory(p / "Resources", ec)) return p.string();
  }
#ifdef TESSARO_DATA_DIR
  return TESSARO_DATA_DIR;
#else
  return "data";
#endif
}

}  // namespace rt

namespace engine {

std::string Paths::persistentDataPath() {
  auto& f = rt::Folders();
  if (f.persistent.empty()) f.persistent = rt::DefaultPersistentPath();
  if (!f.persistentMade) {
    std::error_code ec;
    fs::create_directories(f.persistent, ec);
    if (ec)
      Log::Error("Paths: cannot create the data folder " + f.persistent + ": " + ec.message());
    f.persistentMade = true;
  }
  return f.persistent;
}

std::string Paths::assetsPath() {
  auto& f = rt::Folders();
  if (f.assets.empty()) f.assets = rt::DefaultAssetsPath();
  return f.assets;
}
std::string Paths::resourcesPath() { return assetsPath() + "/Resources"; }
std::string Paths::streamingAssetsPath() { return assetsPath() + "/StreamingAssets"; }
std::string Paths::temporaryCachePath() { return persistentDataPath() + "/Caches"; }

namespace files {

bool WriteAtomic(const std::string& path, std::string_view bytes) {
  fs::path target(path);
  std::error_code ec;
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  std::string tmp = path + ".tmp" + std::to_string(::getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    Log::Error("cannot write " + path + ": " + std::strerror(errno));
    return false;
  }
  const char* p = bytes.data();
  size_t left = bytes.size();
  bool ok = true;
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  int err = errno;
  if (::close(fd) != 0) ok = false;
  if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    Log::Error("cannot write " + path + ": " + std::strerror(err));
  }
  return ok;
}

std::optional<std::string> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

}  // namespace files
}  // namespace engine
