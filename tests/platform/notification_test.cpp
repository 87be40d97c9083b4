/*
 * Schedules local notifications through the manager, then reads them back from the engine's
 * scheduler or the driver's query. Delays are given in seconds, while due times and Now() are in
 * milliseconds. Delivery happens on a frame, so a test must step before it looks for one.
 * Channels, waiting entries and the next id live in a JSON file in the test's data folder, which
 * is how they outlast Restart().
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/notifications.h"
#include "platform/notification_manager.h"
#include "runtime/front/driver.h"
#include "tests/support/engine_fixture.h"

namespace {

using engine::Notifications;
using Lumo::NotificationManager;

class NotificationTest : public tessaro::test::EngineTest {
 protected:
  void SetUp() override {
    // No session bus: delivered notifications go to the log, never to the desktop running
    // the tests.
    setenv("DBUS_SESSION_BUS_ADDRESS", "", 1);
    // With no address given, a bus client may look for a socket in the runtime folder, so that is
    // moved into the test's folder too. All three variables must be set before the base SetUp
    // starts the engine.
    setenv("XDG_RUNTIME_DIR", (data_ / "run").c_str(), 1);
    setenv("HOME", data_.path().c_str(), 1);
    EngineTest::SetUp();
  }
  engine::Json Query() {
    rt::Driver driver(engine());
    return engine::Json::parse(driver.Execute(R"({"cmd":"notifications"})"));
  }
  std::string SchedulePath() const { return dataDir() + "/data/notifications.json"; }
};

TEST_F(NotificationTest, ScheduledListedAndCancelled) {
  auto& manager = NotificationManager::Instance();
  manager.Init();
  // Taken before scheduling, this gives the lower bound for the due time; a second reading after
  // the query gives the upper one. An exact value can't be expected while the clock runs: 3600 s
  // must land between before + 3,600,000 ms and the later Now() + 3,600,000 ms.
  int64_t before = Notifications::Now();
  int first = manager.ExitGame("想你了", "回来继续闯关吧", 3600);
  int second = manager.ExitGame("Title only", "", 7200);
  EXPECT_NE(first, second);

  auto answer = Query();
  ASSERT_TRUE(answer["ok"].get<bool>()) << answer.dump();
  EXPECT_EQ(answer["channels"][0]["id"], "ExitGame");
  EXPECT_EQ(answer["channels"][0]["importance"], 4);
  const auto& waiting = answer["scheduled"];
  ASSERT_EQ(waiting.size(), 2u);
  EXPECT_EQ(waiting[0]["id"], first);
  EXPECT_EQ(waiting[0]["title"], "想你了");
  EXPECT_EQ(waiting[0]["text"], "回来继续闯关吧");
  EXPECT_EQ(waiting[0]["channel"], "ExitGame");
  int64_t fireAt = waiting[0]["fire_at"].get<int64_t>();
  EXPECT_GE(fireAt, before + 3600 * 1000);
  EXPECT_LE(fireAt, Notifications::Now() + 3600 * 1000);
  EXPECT_EQ(waiting[1]["text"], "");

  // Ids never issued, or already cancelled, change nothing.
  manager.CancelScheduled(9999);
  manager.CancelScheduled(first);
  manager.CancelScheduled(first);
  EXPECT_FALSE(Notifications::IsScheduled(first));
  ASSERT_EQ(Notifications::Scheduled().size(), 1u);
  EXPECT_EQ(Notifications::Scheduled()[0].id, second);
  // Frames pass with one entry cancelled and the other two hours away, so neither may be
  // delivered.
  Step(3);
  EXPECT_TRUE(Notifications::Delivered().empty());
}

TEST_F(NotificationTest, AScheduleSurvivesARestartAndItsIdsAreNotReused) {
  NotificationManager::Instance().Init();
  int kept = NotificationManager::Instance().ExitGame("Tomorrow", "the daily bonus", 86400);
  Restart();
  ASSERT_TRUE(Notifications::IsScheduled(kept));
  EXPECT_EQ(Notifications::Scheduled()[0].title, "Tomorrow");
  // The channel was already read back from the file, so this second registration must replace it
  // and not add another.
  NotificationManager::Instance().Init();
  int next = NotificationManager::Instance().ExitGame("Another", "", 60);
  EXPECT_GT(next, kept);
  EXPECT_EQ(Notifications::Channels().size(), 1u) << "registering again keeps one channel";
}

TEST_F(NotificationTest, ADueNotificationIsDeliveredOnTheNextFrameOnce) {
  tessaro::test::LogCapture log;
  NotificationManager::Instance().Init();
  // A delay of 0 is due at once, yet still waits for the next frame.
  int id = NotificationManager::Instance().ExitGame("Now", "at once", 0);
  EXPECT_TRUE(Notifications::IsScheduled(id)) << "delivered on a frame, not inside the call";
  Step();
  EXPECT_FALSE(Notifications::IsScheduled(id));
  ASSERT_EQ(Notifications::Delivered().size(), 1u);
  EXPECT_EQ(Notifications::Delivered()[0].id, id);
  // With the session bus out of reach, the log is the route left.
  EXPECT_EQ(Notifications::Delivered()[0].via, "log");
  EXPECT_TRUE(log.Contains("Now: at once"));
  // Cancelling one that fired does nothing.
  NotificationManager::Instance().CancelScheduled(id);
  Step(3);
  EXPECT_EQ(Notifications::Delivered().size(), 1u);
  EXPECT_EQ(Query()["delivered"][0]["title"], "Now");
}

TEST_F(NotificationTest, OneThatFellDueWhileClosedIsDeliveredAtTheNextStart) {
  // The engine goes first, so that no running scheduler holds older state while the file is
  // written by hand.
  engine_.reset();
  int64_t past = Notifications::Now() - 60000, future = Notifications::Now() + 3600000;
  std::filesystem::create_directories(dataDir() + "/data");
  // One entry fell due a minute ago, one is due in an hour, and the last is a bare string where an
  // object belongs: it must be skipped without losing the other two.
  std::ofstream(SchedulePath()) << engine::Json{
      {"next_id", 8},
      {"channels", {{{"id", "ExitGame"}, {"name", "ExitGame Channel"}, {"importance", 4}}}},
      {"scheduled",
       {{{"id", 5}, {"channel", "ExitGame"}, {"title", "Missed"}, {"text", ""}, {"fire_at", past}},
        {{"id", 6}, {"channel", "ExitGame"}, {"title", "Later"}, {"text", ""}, {"fire_at", future}},
        "damaged"}}}.dump();
  Restart();
  Step();
  ASSERT_EQ(Notifications::Delivered().size(), 1u);
  EXPECT_EQ(Notifications::Delivered()[0].title, "Missed");
  EXPECT_TRUE(Notifications::IsScheduled(6));
  // No Init is needed, since the channel came from the file. The id is the stored next_id, 8, and
  // not 7, one above the highest waiting id.
  EXPECT_EQ(NotificationManager::Instance().ExitGame("New", "", 60), 8);
  // What was delivered is kept as delivered through the next restart.
  Restart();
  Step();
  EXPECT_EQ(Notifications::Delivered().size(), 1u);
  // The two still waiting are "Later", due in an hour, and "New", due in 60 s.
  EXPECT_EQ(Notifications::Scheduled().size(), 2u);
}

TEST_F(NotificationTest, ASchedulerThatCannotSaveFailsLoudlyAndInitGoesOn) {
  // A folder where the schedule file should be: nothing can be written there.
  std::filesystem::create_directories(SchedulePath());
  tessaro::test::LogCapture log;
  // Init catches the failure and logs it so that start-up can continue, whereas direct calls to
  // the scheduler throw.
  NotificationManager::Instance().Init();
  EXPECT_TRUE(log.Contains("notification init failed"));
  EXPECT_THROW(Notifications::Schedule("ExitGame", "t", "", 0), engine::NotificationError)
      << "no channel was registered";
  EXPECT_TRUE(Notifications::Channels().empty()) << "the failed registration was undone";
  EXPECT_THROW(Notifications::RegisterChannel({"", "no id", 3, ""}), engine::NotificationError);
}

}  // namespace
