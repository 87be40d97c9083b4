// tests/tools/devserver/throwaway_postgres.h: a PostgreSQL server of its own for a test run.
//
//   ThrowawayPostgres pg;
//   if (!pg.ok()) GTEST_SKIP() << pg.whyNot();
//   auto store = devserver::OpenStorage(pg.NewDatabase(), error);
//
// initdb makes a cluster in a temporary folder, pg_ctl starts it on 127.0.0.1 on a free port
// with a random password, and the destructor stops it and removes the folder. PostgreSQL refuses
// to run as root, so under root the cluster belongs to the "postgres" (or "nobody") user.
#pragma once

#include <string>
#include <vector>

namespace tessaro::test {

// A port of 127.0.0.1 that was free a moment ago (nothing listens on it now).
int FreeLoopbackPort();

class ThrowawayPostgres {
 public:
  ThrowawayPostgres();
  ~ThrowawayPostgres();
  ThrowawayPostgres(const ThrowawayPostgres&) = delete;
  ThrowawayPostgres& operator=(const ThrowawayPostgres&) = delete;

  bool ok() const { return !url_.empty(); }
  // Why the server could not start (empty when it runs).
  const std::string& whyNot() const { return whyNot_; }
  // A URL of the "postgres" database.
  const std::string& url() const { return url_; }
  // Creates an empty database and returns its URL; each call a new one.
  std::string NewDatabase();

 private:
  int Run(const std::vector<std::string>& argv, const std::string& logFile);
  std::string dir_, bin_, password_, url_, whyNot_;
  int port_ = 0;
  unsigned uid_ = 0, gid_ = 0;
  bool dropPrivileges_ = false;
  bool started_ = false;
  int databases_ = 0;
};

}  // namespace tessaro::test
