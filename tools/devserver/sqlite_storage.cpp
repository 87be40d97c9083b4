// SQLite engine: one connection in WAL mode behind a lock, prepared statements kept for the run.
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <mutex>

#include "tools/devserver/storage.h"

namespace devserver {

namespace {

// Owns one prepared statement from construction to destruction; copying is deleted because two
// owners would finalise the same handle. A kept statement is used in the order Reset, Bind, Step,
// and columns may be read only after a Step that gave true.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    // When preparing fails SQLite leaves stmt_ null, so nothing leaks although the destructor does
    // not run after this throw.
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
      throw StorageError(std::string("sqlite: ") + sqlite3_errmsg(db));
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Clears the last run and its bindings so the statement can run again.
  Statement& Reset() {
    // sqlite3_reset alone keeps the old bindings, hence the second call. Its result is ignored
    // because it only repeats an error Step has already thrown.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    return *this;
  }
  Statement& Bind(int i, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string may go before Step.
    // Parameters count from 1, while the columns read below count from 0.
    Check(sqlite3_bind_text(stmt_, i, text.data(), int(text.size()), SQLITE_TRANSIENT));
    return *this;
  }
  Statement& Bind(int i, int64_t value) {
    Check(sqlite3_bind_int64(stmt_, i, value));
    return *this;
  }
  // True while a row is there to read.
  bool Step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw StorageError(std::string("sqlite: ") + sqlite3_errmsg(db_));
  }
  int64_t Int(int col) const { return sqlite3_column_int64(stmt_, col); }
  std::string Text(int col) const {
    // SQL NULL comes back as a null pointer and becomes "". The text is fetched before its byte
    // count, so that the count is for the UTF-8 form.
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    return p ? std::string(p, size_t(sqlite3_column_bytes(stmt_, col))) : std::string();
  }

 private:
  void Check(int rc) {
    if (rc != SQLITE_OK) throw StorageError(std::string("sqlite: ") + sqlite3_errmsg(db_));
  }
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// Each step takes the schema from the version before it to its own number.
const char* const kSqliteMigrations[] = {
    // 1: players and their events.
    "CREATE TABLE players ("
    "  uid INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  identifier TEXT NOT NULL UNIQUE,"
    "  language TEXT NOT NULL, country TEXT NOT NULL, loginphone TEXT NOT NULL,"
    "  platform TEXT NOT NULL, version TEXT NOT NULL,"
    "  created_at INTEGER NOT NULL, last_seen INTEGER NOT NULL);"
    "CREATE TABLE events ("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  uid INTEGER NOT NULL, name TEXT NOT NULL, fields TEXT NOT NULL,"
    "  received_at INTEGER NOT NULL);"
    "CREATE INDEX events_by_name ON events(name);",
};
// Migrate indexes the array by version, so adding a step without raising kSchemaVersion, or the
// reverse, must not compile.
static_assert(std::size(kSqliteMigrations) == kSchemaVersion);

// The kept statements share one connection, and each has a single cursor and set of bindings, so
// every operation that runs one holds mutex_ until its rows are read. Exec, Migrate and
// Transaction do not lock; they count on the caller's lock or on running in the constructor.
class SqliteStorage final : public Storage {
 public:
  explicit SqliteStorage(sqlite3* db) : db_(db) {
    Exec("PRAGMA journal_mode=WAL");
    // WAL with NORMAL sync keeps every commit atomic; only the last commits before a power cut
    // may be lost, which an analytics store can afford.
    Exec("PRAGMA synchronous=NORMAL");
    Exec("PRAGMA foreign_keys=ON");
    // Waits up to 5 seconds for another connection's lock before failing as busy.
    sqlite3_busy_timeout(db_, 5000);
    // Must come before the statements below: preparing one against a table that does not exist
    // fails.
    Migrate();
    // A known identifier keeps its uid and created_at. A device registered at 100 and again at 200
    // has created_at 100 and last_seen 200, since ?7 fills both columns only on insert.
    register_ = std::make_unique<Statement>(
        db_,
        "INSERT INTO players (identifier, language, country, loginphone, platform, version,"
        " created_at, last_seen) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7)"
        " ON CONFLICT(identifier) DO UPDATE SET language=excluded.language,"
        " country=excluded.country, loginphone=excluded.loginphone,"
        " platform=excluded.platform, version=excluded.version, last_seen=excluded.last_seen"
        " RETURNING uid");
    event_ = std::make_unique<Statement>(
        db_, "INSERT INTO events (uid, name, fields, received_at) VALUES (?1, ?2, ?3, ?4)");
    players_ = std::make_unique<Statement>(db_, "SELECT COUNT(*) FROM players");
    counts_ = std::make_unique<Statement>(db_, "SELECT name, COUNT(*) FROM events GROUP BY name");
    recent_ = std::make_unique<Statement>(
        db_, "SELECT uid, name, fields, received_at FROM events ORDER BY id DESC LIMIT ?1");
    ping_ = std::make_unique<Statement>(db_, "SELECT 1");
  }

  ~SqliteStorage() override {
    // sqlite3_close refuses to close while statements are open, and the members would be destroyed
    // only after this body, so they are reset by hand first.
    register_.reset();
    event_.reset();
    players_.reset();
    counts_.reset();
    recent_.reset();
    ping_.reset();
    sqlite3_close(db_);
  }

  int64_t Register(const Registration& d) override {
    std::lock_guard lock(mutex_);
    // Declared after the lock, so it is destroyed first and a rollback still runs under the mutex.
    Transaction tx(*this);
    auto& s = register_->Reset();
    s.Bind(1, d.identifier).Bind(2, d.language).Bind(3, d.country).Bind(4, d.loginphone);
    s.Bind(5, d.platform).Bind(6, d.version).Bind(7, NowSeconds());
    if (!s.Step()) throw StorageError("sqlite: registration gave no uid");
    int64_t uid = s.Int(0);
    // Runs the statement to its end, because COMMIT fails while a writing statement is in
    // progress. The uid is read before this, as the next Step invalidates the row.
    while (s.Step()) {
    }
    tx.Commit();
    return uid;
  }

  void StoreEvent(const Event& e) override {
    std::lock_guard lock(mutex_);
    Transaction tx(*this);
    auto& s = event_->Reset();
    s.Bind(1, e.uid).Bind(2, e.name).Bind(3, e.fieldsJson).Bind(4, e.receivedAt);
    // An INSERT without RETURNING gives no row, so one Step completes it; a failure throws and tx
    // rolls back.
    s.Step();
    tx.Commit();
  }

  Stats ReadStats() override {
    std::lock_guard lock(mutex_);
    Stats out;
    auto& p = players_->Reset();
    if (p.Step()) out.players = p.Int(0);
    // Finishes the SELECT, which would otherwise keep its read transaction open after the call.
    while (p.Step()) {
    }
    auto& c = counts_->Reset();
    while (c.Step()) out.events[c.Text(0)] = c.Int(1);
    return out;
  }

  std::vector<Event> RecentEvents(int limit) override {
    std::lock_guard lock(mutex_);
    std::vector<Event> out;
    auto& s = recent_->Reset();
    // SQLite takes a negative LIMIT as no limit, so callers must pass zero or more.
    s.Bind(1, int64_t(limit));
    while (s.Step()) out.push_back({s.Int(0), s.Text(1), s.Text(2), s.Int(3)});
    return out;
  }

  bool Healthy() override {
    std::lock_guard lock(mutex_);
    try {
      auto& s = ping_->Reset();
      // Kept before the loop below, whose last Step gives false.
      bool row = s.Step();
      while (s.Step()) {
      }
      return row;
    } catch (const StorageError&) {
      return false;
    }
  }

  std::string engineName() const override { return "sqlite"; }

 private:
  // Rolls back unless committed; BEGIN IMMEDIATE takes the write lock up front, so two server
  // processes on one file queue on the busy timeout instead of failing mid-transaction.
  class Transaction {
   public:
    // If BEGIN throws, the object was never built and no ROLLBACK is sent.
    explicit Transaction(SqliteStorage& s) : s_(s) { s_.Exec("BEGIN IMMEDIATE"); }
    ~Transaction() {
      // Calls sqlite3_exec directly because Exec throws, and an exception leaving a destructor
      // ends the program.
      if (!done_) sqlite3_exec(s_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void Commit() {
      s_.Exec("COMMIT");
      // Set only after COMMIT succeeds, so a failed one is rolled back.
      done_ = true;
    }

   private:
    SqliteStorage& s_;
    bool done_ = false;
  };

  void Exec(const char* sql) {
    char* msg = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
      // The message is copied before it is freed; sqlite3_free accepts null.
      std::string text = msg ? msg : sqlite3_errmsg(db_);
      sqlite3_free(msg);
      throw StorageError("sqlite: " + text);
    }
  }

  void Migrate() {
    // One transaction covers the version check and all steps. A second process opening the same
    // new file waits at BEGIN, then reads the finished version and runs nothing; a failing step
    // leaves the old schema whole.
    Transaction tx(*this);
    Exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    int version = 0;
    {
      // No row means a new database: version stays 0 and every step runs. The block finalises this
      // SELECT before the schema changes.
      Statement s(db_, "SELECT version FROM schema_version");
      if (s.Step()) version = int(s.Int(0));
    }
    if (version > kSchemaVersion)
      throw StorageError("sqlite: the database has schema version " + std::to_string(version) +
                         ", newer than this server's " + std::to_string(kSchemaVersion));
    // Index v holds step v + 1: version 0 starts at kSqliteMigrations[0], and a database already
    // at kSchemaVersion runs none.
    for (int v = version; v < kSchemaVersion; ++v) Exec(kSqliteMigrations[v]);
    if (version != kSchemaVersion) {
      Exec("DELETE FROM schema_version");
      Statement s(db_, "INSERT INTO schema_version (version) VALUES (?1)");
      s.Bind(1, int64_t(kSchemaVersion)).Step();
    }
    tx.Commit();
  }

  sqlite3* db_;
  std::mutex mutex_;
  std::unique_ptr<Statement> register_, event_, players_, counts_, recent_, ping_;
};

}  // namespace

std::unique_ptr<Storage> OpenSqlite(const std::string& file, std::string& error) {
  std::error_code ec;
  auto parent = std::filesystem::path(file).parent_path();
  // An error here is not reported by itself: if the folder is still missing, the open below fails
  // and sets the message. A bare file name has no parent and skips this.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  sqlite3* db = nullptr;
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
  if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    // A failed open usually still gives a handle, which holds the message and must be closed, so
    // the text is built before sqlite3_close.
    error = "sqlite: cannot open " + file + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return nullptr;
  }
  try {
    return std::make_unique<SqliteStorage>(db);
  } catch (const StorageError& e) {
    // The statements made before the throw are finalised by now; the connection is ours to close.
    error = e.what();
    sqlite3_close(db);
    return nullptr;
  }
}

}  // namespace devserver
