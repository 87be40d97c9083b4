// Save files against what a device or a killed game can leave in their place.
#include "rewards/save_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include "engine/paths.h"
#include "rewards/hd_data_manager.h"
#include "tests/support/engine_fixture.h"

namespace fs = std::filesystem;
using engine::Json;

namespace {

// The singleton is dropped on both sides of each test, so the first Instance() call in a test
// loads whatever that test has put in the folder.
class SaveFileTest : public tessaro::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    HD_DataManager::ReleaseInstance();
  }
  void TearDown() override {
    // Released before the base class tears the engine down, while the engine the manager works
    // with still exists.
    HD_DataManager::ReleaseInstance();
    EngineTest::TearDown();
  }
  std::string File() { return engine::Paths::persistentDataPath() + "/HD_Data.json"; }
  // A file that cannot be read gives "-", so a comparison fails with a readable message instead of
  // dereferencing an empty optional.
  std::string Text(const std::string& path) { return engine::files::ReadAll(path).value_or("-"); }
  // A later start of the game in the same data folder.
  HD_DataManager& Reopen() {
    HD_DataManager::ReleaseInstance();
    return *HD_DataManager::Instance();
  }
};

TEST_F(SaveFileTest, WhatIsNotARegularFileIsNeverReadNorWrittenOver) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    fs::file_type type;
  };
  // Each type is the one fs::status reports, and that call follows links, so the link to /dev/zero
  // counts as a character device.
  const Case cases[] = {
      {"a FIFO (opening it would hang)", [](auto& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
       fs::file_type::fifo},
      {"a link to /dev/zero (reading it never ends)",
       [](auto& p) { fs::create_symlink("/dev/zero", p); }, fs::file_type::character},
      {"a folder", [](auto& p) { fs::create_directories(p + "/x"); }, fs::file_type::directory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(File());
    c.make(File());
    // The capture covers both the load and the save that UpdateTask triggers, so the count of one
    // means the refused save adds no second error.
    tessaro::test::LogCapture log;
    HD_DataManager& l = Reopen();
    // A first start counts today as day one, so plain HD_JsonData defaults would not compare
    // equal. The lambda runs after Reopen() and therefore asks the instance under test for the
    // date.
    EXPECT_EQ(l.data, [] {
      HD_JsonData d;
      d.setLoadDayCount(1);
      d.dayLoadDate = HD_DataManager::Instance()->GegTaday();
      return d;
    }()) << "the defaults of a first start";
    EXPECT_TRUE(l.UpdateTask(1)) << "the run goes on";
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("left as it is")) << log.lines().front().second;
    EXPECT_EQ(fs::status(File()).type(), c.type);
    EXPECT_FALSE(fs::exists(File() + ".corrupt"));
  }
  fs::remove_all(File());
  Reopen().UpdateTask(1);
  EXPECT_EQ(Json::parse(Text(File()))["taskSld"][1], 1) << "once it is gone, saving works again";
}

TEST_F(SaveFileTest, ADamagedFileThatCannotBeMovedStaysAndTheLogSaysSo) {
  for (const char* aside : {".corrupt", ".corrupt.1", ".corrupt.2"})
    fs::create_directories(File() + aside + "/full");  // a rename cannot replace these
  // The object is cut off after a comma, as a half-written save would be, so it cannot parse.
  engine::files::WriteAtomic(File(), "{\"moneyQuan\": 5000,");
  tessaro::test::LogCapture log;
  HD_DataManager& l = Reopen();
  // This would normally save. The old text surviving below shows that saving stays off while the
  // damaged file has no other copy.
  l.UpdateTask(1);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains("could not be moved aside"));
  EXPECT_FALSE(log.Contains("kept it as"));
  EXPECT_EQ(Text(File()), "{\"moneyQuan\": 5000,") << "not written over";
}

TEST_F(SaveFileTest, AFileOverTheLimitIsSetAsideUnread) {
  // Padding with spaces keeps the JSON valid, so only its size can cause the refusal. The text is
  // 15 bytes over the limit, and a money value of 5 instead of 0 would show that it was read after
  // all.
  std::string big = "{\"moneyQuan\":5" + std::string(engine::files::kSaveFileLimit, ' ') + "}";
  engine::files::WriteAtomic(File(), big);
  tessaro::test::LogCapture log;
  EXPECT_EQ(Reopen().data.moneyQuan(), 0);
  EXPECT_TRUE(log.Contains("larger than"));
  EXPECT_EQ(fs::file_size(File() + ".corrupt"), big.size());
  EXPECT_LT(fs::file_size(File()), 2000u) << "the defaults were written";

  engine::files::WriteAtomic(File(), "{\"moneyQuan\":5" + std::string(1000, ' ') + "}");
  EXPECT_EQ(Reopen().data.moneyQuan(), 5) << "under the limit reads as usual";
}

TEST_F(SaveFileTest, TemporariesOfAKilledSaveAreRemovedAtStart) {
  // The child leaves through _exit so that it runs none of the test program's exit handlers. It
  // must also be reaped, since a zombie still holds its pid and would look alive.
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ::waitpid(child, nullptr, 0);  // its pid now names a process that is gone
  std::string dead = File() + ".tmp" + std::to_string(child);
  // The parent process outlives this test, which makes its pid a dependable example of a running
  // one.
  std::string live = File() + ".tmp" + std::to_string(::getppid());
  std::string other = File() + ".tmpfile";
  for (const std::string& p : {dead, live, other}) engine::files::WriteAtomic(p, "{\"half");
  Reopen();
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(live)) << "a running game's write is left alone";
  EXPECT_TRUE(fs::exists(other)) << "only names a save writes";
}

TEST_F(SaveFileTest, AWriteThatFailsPartWayLeavesTheOldFileWhole) {
  HD_DataManager& l = Reopen();
  l.data.setMoneyQuan(1234);
  l.SaveByJson();
  const std::string before = Text(File());
  // The limit set below is 100 bytes, so a save of more than 200 is sure to be cut in the middle.
  ASSERT_GT(before.size(), 200u);

  // The file-size limit makes the next write stop part-way, as a full disk would.
  struct rlimit old {};
  ::getrlimit(RLIMIT_FSIZE, &old);
  // By default SIGXFSZ ends the process. When it is ignored, the write returns an error that the
  // code under test can handle.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Just the soft limit is lowered, because an unprivileged process may raise that again up to the
  // hard limit.
  small.rlim_cur = 100;
  ::setrlimit(RLIMIT_FSIZE, &small);
  l.data.setMoneyQuan(9999);
  tessaro::test::LogCapture log;
  bool written = save_file::WriteObject(File(), l.data.ToJson());
  ::setrlimit(RLIMIT_FSIZE, &old);
  // Limit and handler are put back before the first expectation, so that a failure report or a
  // later test does not run under them.
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(written);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
  EXPECT_EQ(Text(File()), before);
  // The failed attempt must also clean up after itself, so no name in the folder may contain
  // ".tmp".
  for (auto& e : fs::directory_iterator(engine::Paths::persistentDataPath()))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

}  // namespace
