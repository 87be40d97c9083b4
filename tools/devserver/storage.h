// tools/devserver/storage.h: where the dev server keeps players and analytics events.
//
//   std::string error;
//   auto store = devserver::OpenStorage("sqlite:/srv/tessaro/devserver.db", error);
//   int64_t uid = store->Register({.identifier = "device-1", .platform = "Linux"});
//
// Rules:
// - Two engines behind one interface: SQLite ("sqlite:FILE", WAL mode, the embedded default) and
//   PostgreSQL ("postgresql://..." or "postgres://...", libpq), so several stateless server
//   processes can share one database.
// - The schema is created on open and carries a version; opening a newer schema than this build
//   knows fails rather than guessing.
// - Every write is one transaction; client values reach SQL only as bound parameters.
// - All operations are safe to call from many threads at once. Failures throw StorageError with a
//   message that names no connection secret.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace devserver {

class StorageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a device tells the server when it registers.
struct Registration {
  std::string identifier;
  std::string language;
  std::string country;
  std::string loginphone;
  std::string platform;
  std::string version;
};

// One analytics event as it arrived.
struct Event {
  int64_t uid = 0;
  std::string name;
  std::string fieldsJson;  // the event's own fields as a JSON object, in the order sent
  int64_t receivedAt = 0;  // seconds since the epoch
};

struct Stats {
  int64_t players = 0;
  std::map<std::string, int64_t> events;  // count per event name
};

class Storage {
 public:
  virtual ~Storage() = default;
  // The uid of the device: made on its first registration, the same one on every later one.
  virtual int64_t Register(const Registration& device) = 0;
  virtual void StoreEvent(const Event& event) = 0;
  virtual Stats ReadStats() = 0;
  // The newest events first, at most `limit`.
  virtual std::vector<Event> RecentEvents(int limit) = 0;
  // True when the database answers.
  virtual bool Healthy() = 0;
  // "sqlite" or "postgresql".
  virtual std::string engineName() const = 0;
};

// Seconds since the epoch, as events and players are stamped.
int64_t NowSeconds();

// The schema version this build writes.
constexpr int kSchemaVersion = 1;

// Opens (and creates or upgrades) the storage that `url` names; null with `error` set on failure.
std::unique_ptr<Storage> OpenStorage(const std::string& url, std::string& error);
std::unique_ptr<Storage> OpenSqlite(const std::string& file, std::string& error);
std::unique_ptr<Storage> OpenPostgres(const std::string& conninfo, std::string& error);

}  // namespace devserver
