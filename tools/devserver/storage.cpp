// Picks the storage engine from the database URL.
#include "tools/devserver/storage.h"

#include <chrono>

namespace devserver {

int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::unique_ptr<Storage> OpenStorage(const std::string& url, std::string& error) {
  // rfind with position 0 tests for a prefix, and 7 is the length of "sqlite:", so
  // "sqlite:/srv/a.db" gives "/srv/a.db". An empty name is refused because SQLite would open a
  // temporary database that vanishes on close.
  if (url.rfind("sqlite:", 0) == 0) {
    std::string file = url.substr(7);
    if (file.empty()) {
      error = "storage: sqlite: needs a file, for example sqlite:/path/devserver.db";
      return nullptr;
    }
    return OpenSqlite(file, error);
  }
  if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0)
    return OpenPostgres(url, error);
  error = "storage: unknown database URL; use sqlite:FILE or postgresql://...";
  return nullptr;
}

}  // namespace devserver
