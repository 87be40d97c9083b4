// The storage engines, each against a real database: SQLite in a temporary file, PostgreSQL on a
// throw-away server of the test's own.
#include "tools/devserver/storage.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>
#include <thread>

#include "tests/support/engine_fixture.h"
#include "tests/tools/devserver/throwaway_postgres.h"

namespace devserver {
namespace {

using tessaro::test::TempDir;
using tessaro::test::ThrowawayPostgres;

ThrowawayPostgres& Postgres() {
  static ThrowawayPostgres pg;  // one server for the whole program, a database per test
  return pg;
}

class StorageTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "sqlite") {
      url_ = "sqlite:" + dir_.path() + "/db/devserver.db";
    } else {
      if (!Postgres().ok()) GTEST_SKIP() << "PostgreSQL cannot start here: " << Postgres().whyNot();
      url_ = Postgres().NewDatabase();
      ASSERT_FALSE(url_.empty());
    }
    store_ = Open();
  }
  std::unique_ptr<Storage> Open() {
    std::string error;
    auto s = OpenStorage(url_, error);
    EXPECT_TRUE(s) << error;
    return s;
  }

  TempDir dir_;
  std::string url_;
  std::unique_ptr<Storage> store_;
};

TEST_P(StorageTest, OneUidPerDeviceAcrossReopens) {
  int64_t a = store_->Register({"device-a", "English", "US", "host", "Linux", "1.0"});
  int64_t b = store_->Register({"device-b", "French", "FR", "host", "Linux", "1.0"});
  EXPECT_GT(a, 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(store_->Register({"device-a", "English", "US", "host", "Linux", "1.1"}), a);
  store_.reset();
  store_ = Open();
  EXPECT_EQ(store_->Register({"device-b", "French", "FR", "host", "Linux", "1.0"}), b);
  EXPECT_EQ(store_->ReadStats().players, 2);
}

TEST_P(StorageTest, EventsKeepTheirFieldsAndAreCounted) {
  store_->StoreEvent({7, "levelup", R"({"level":"3"})", 1000});
  store_->StoreEvent({7, "levelup", R"({"level":"4"})", 1001});
  store_->StoreEvent({0, "show_reward_ad", "{}", 1002});
  Stats s = store_->ReadStats();
  EXPECT_EQ(s.players, 0);
  EXPECT_EQ(s.events, (std::map<std::string, int64_t>{{"levelup", 2}, {"show_reward_ad", 1}}));
  auto recent = store_->RecentEvents(2);
  ASSERT_EQ(recent.size(), 2u);
  EXPECT_EQ(recent[0].name, "show_reward_ad");
  EXPECT_EQ(recent[1].uid, 7);
  EXPECT_EQ(recent[1].fieldsJson, R"({"level":"4"})");
  EXPECT_EQ(recent[1].receivedAt, 1001);
  EXPECT_TRUE(store_->Healthy());
}

// Values that would change a statement built by pasting text are stored as plain text.
TEST_P(StorageTest, ValuesAreDataNeverSql) {
  std::string evil = "x'); DROP TABLE players; --";
  int64_t uid = store_->Register({evil, evil, "\"", "\\", "Linux", "1"});
  store_->StoreEvent({uid, evil, "{}", 1});
  EXPECT_EQ(store_->Register({evil, "", "", "", "", ""}), uid);
  Stats s = store_->ReadStats();
  EXPECT_EQ(s.players, 1);
  EXPECT_EQ(s.events[evil], 1);
}

// Devices registering at the same moment from many threads still get one uid each.
TEST_P(StorageTest, ConcurrentRegistrationsAgree) {
  std::vector<std::thread> threads;
  std::vector<int64_t> uids(16);
  for (int i = 0; i < 16; ++i)
    threads.emplace_back([&, i] {
      uids[i] = store_->Register({"device-" + std::to_string(i % 4), "", "", "", "", ""});
      store_->StoreEvent({uids[i], "levelup", "{}", 1});
    });
  for (auto& t : threads) t.join();
  for (int i = 4; i < 16; ++i) EXPECT_EQ(uids[i], uids[i % 4]);
  EXPECT_EQ(std::set<int64_t>(uids.begin(), uids.end()).size(), 4u);
  EXPECT_EQ(store_->ReadStats().players, 4);
  EXPECT_EQ(store_->ReadStats().events["levelup"], 16);
}

INSTANTIATE_TEST_SUITE_P(Engines, StorageTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& testInfo) { return testInfo.param; });

// Runs one statement on the file directly and returns the first column of the first row.
std::string SqliteQuery(const std::string& file, const char* sql) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  std::string out;
  sqlite3_exec(
      db, sql,
      [](void* o, int n, char** v, char**) {
        if (n > 0 && v[0]) *static_cast<std::string*>(o) = v[0];
        return 0;
      },
      &out, nullptr);
  sqlite3_close(db);
  return out;
}

TEST(SqliteStorage, WalModeAndSchemaVersion) {
  TempDir dir;
  std::string file = dir.path() + "/devserver.db";
  std::string error;
  ASSERT_TRUE(OpenSqlite(file, error)) << error;
  EXPECT_EQ(SqliteQuery(file, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(SqliteQuery(file, "SELECT version FROM schema_version"),
            std::to_string(kSchemaVersion));
  // A later build's schema: this one must not guess at it.
  SqliteQuery(file, "UPDATE schema_version SET version = 99");
  EXPECT_FALSE(OpenSqlite(file, error));
  EXPECT_NE(error.find("schema version 99"), std::string::npos) << error;
}

TEST(OpenStorage, NamesWhatItAccepts) {
  std::string error;
  EXPECT_FALSE(OpenStorage("mysql://x", error));
  EXPECT_NE(error.find("sqlite:FILE or postgresql://"), std::string::npos);
  EXPECT_FALSE(OpenStorage("sqlite:", error));
  // A refused PostgreSQL login names no password.
  EXPECT_FALSE(OpenStorage("postgresql://u:sekrit-pw@127.0.0.1:1/db?connect_timeout=2", error));
  EXPECT_EQ(error.find("sekrit-pw"), std::string::npos) << error;
}

}  // namespace
}  // namespace devserver
