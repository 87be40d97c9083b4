#include "rewards/hd_data_manager.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/json.h"
#include "engine/paths.h"
#include "tests/support/engine_fixture.h"

using engine::Json;

namespace {

class LedgerTest : public tessaro::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    HD_DataManager::ReleaseInstance();
    HD_DataManager::SetToday([this] { return today; });
  }
  void TearDown() override {
    HD_DataManager::ReleaseInstance();
    HD_DataManager::SetToday({});
    EngineTest::TearDown();
  }
  std::string File() { return engine::Paths::persistentDataPath() + "/HD_Data.json"; }
  void WriteFile(const std::string& text) { engine::files::WriteAtomic(File(), text); }
  Json Saved() { return Json::parse(*engine::files::ReadAll(File())); }
  HD_DataManager& ledger() { return *HD_DataManager::Instance(); }
  // A later start of the game in the same data folder.
  HD_DataManager& Reopen() {
    HD_DataManager::ReleaseInstance();
    return ledger();
  }

  int today = 20260301;
};

TEST_F(LedgerTest, FirstStartWritesTheDefaultsInTheFileOrder) {
  HD_JsonData& d = ledger().data;
  EXPECT_EQ(d.req_Index, -1);
  EXPECT_EQ(d.GuaKaCount, 50);
  EXPECT_EQ(d.propCount, (std::vector<int>{0, 0, 0, 0, 180, 0}));
  EXPECT_EQ(d.moneyQuan(), 0);
  EXPECT_EQ(d.loadDayCount(), 1);  // the first day of the bonus week
  EXPECT_EQ(d.dayLoadDate, today);
  std::string text = *engine::files::ReadAll(File());
  EXPECT_EQ(text.find_first_of(" \n\t"), std::string::npos) << text;
  std::vector<std::string> order;
  Json saved = Saved();
  for (auto& [k, v] : saved.items()) order.push_back(k);
  const std::vector<std::string> expected = {
      "moneyQuan",    "loadDayCount", "isNewPlayerHD", "dKDays",         "gongXianValue",
      "isCanDaKa",    "AiChou",       "propCount",     "isLingFuLi_200", "lastSignDate",
      "signCount",    "isWithdraw3",  "dayLoadDate",   "openHDCount",    "useTipCount",
      "GuaKaCount",   "GetPhoneHD",   "ZhuanPanHD",    "tedayGetProp",   "req_Index",
      "requirements", "taskSld",      "taskType",      "fuLiTaskSld",    "fuLiTaskType"};
  EXPECT_EQ(order, expected);
  const HD_JsonData written = d;
  EXPECT_EQ(Reopen().data, written);
}

TEST_F(LedgerTest, BalanceAndDayAreCappedOnEveryAssignmentAndOnLoad) {
  struct Row {
    int money, day, wantMoney, wantDay;
  };
  const Row rows[] = {{5, 3, 5, 3},
                      {1000000, 7, 1000000, 7},
                      {1000001, 9, 1000000, 7},
                      {2000000000, 100, 1000000, 7},
                      {-20, 2, 0, 2}};
  for (const Row& row : rows) {
    HD_JsonData d;
    d.setMoneyQuan(row.money);
    if (row.money >= 0) {
      EXPECT_EQ(d.moneyQuan(), row.wantMoney);
    }
    WriteFile(
        Json{{"moneyQuan", row.money}, {"loadDayCount", row.day}, {"dayLoadDate", today}}.dump());
    HD_DataManager& l = Reopen();
    EXPECT_EQ(l.data.moneyQuan(), row.wantMoney) << row.money;
    EXPECT_EQ(l.data.loadDayCount(), row.wantDay) << row.day;
  }
  // As other writers store them: floats, numbers past the integer range, a day that never began.
  struct Stored {
    const char* money;
    const char* day;
    int wantMoney, wantDay;
    int warnings;
  };
  const Stored stored[] = {{"5000000000", "3", 1000000, 3, 0}, {"-5000000000", "3", 0, 3, 0},
                           {"12.0", "4.0", 12, 4, 0},          {"12.5", "4", 0, 4, 1},
                           {"\"12\"", "0", 0, 1, 1},           {"7", "-3", 7, 1, 0}};
  for (const Stored& row : stored) {
    SCOPED_TRACE(std::string(row.money) + " / " + row.day);
    WriteFile(std::string("{\"moneyQuan\":") + row.money + ",\"loadDayCount\":" + row.day +
              ",\"dayLoadDate\":" + std::to_string(today) + "}");
    tessaro::test::LogCapture log;
    HD_DataManager& l = Reopen();
    EXPECT_EQ(l.data.moneyQuan(), row.wantMoney);
    EXPECT_EQ(l.data.loadDayCount(), row.wantDay);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), row.warnings);
    EXPECT_EQ(log.Contains("\"moneyQuan\""), row.warnings > 0);
  }
}

TEST_F(LedgerTest, TasksCountUpToTheirTargetsAndSaveOnlyWhenMoved) {
  EXPECT_TRUE(ledger().UpdateTask(0));
  EXPECT_EQ(ledger().data.taskSld[0], 1);
  EXPECT_EQ(ledger().data.taskType[0], kTaskReached);
  EXPECT_EQ(Saved()["taskSld"][0], 1);
  ledger().data.gongXianValue = 77;  // changed in memory only
  EXPECT_FALSE(ledger().UpdateTask(0));
  EXPECT_EQ(Saved()["gongXianValue"], 0) << "a refused count must not write";

  std::vector<int> states;
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(ledger().UpdateTask(4));
    states.push_back(ledger().data.taskType[4]);
  }
  EXPECT_EQ(states, (std::vector<int>{0, 0, 1}));
  EXPECT_FALSE(ledger().UpdateTask(4));
  EXPECT_FALSE(ledger().UpdateTask(-1));
  EXPECT_FALSE(ledger().UpdateTask(14));

  ledger().data.taskType[4] = kTaskClaimed;
  ledger().data.taskSld[4] = 0;
  ledger().UpdataTaskType();
  EXPECT_EQ(ledger().data.taskType[4], kTaskClaimed);
}

TEST_F(LedgerTest, BonusKindsAdvanceOnAllSevenDays) {
  ledger().UpdateFuLiTask(2);
  for (int i = 0; i < 28; ++i) EXPECT_EQ(ledger().data.fuLiTaskSld[i], i % 4 == 2 ? 1 : 0) << i;
  EXPECT_EQ(ledger().data.fuLiTaskType[2], kTaskRunning);
  auto before = ledger().data.fuLiTaskSld;
  ledger().UpdateFuLiTask(-1);
  ledger().UpdateFuLiTask(-2);
  EXPECT_EQ(ledger().data.fuLiTaskSld, before);
  ledger().UpdateFuLiTask(-4);  // day 0's won level: kind 0
  for (int day = 0; day < 7; ++day) EXPECT_EQ(ledger().data.fuLiTaskSld[day * 4], 1);
  for (int i = 0; i < 7; ++i) ledger().UpdateFuLiTask(3);
  EXPECT_EQ(ledger().data.fuLiTaskSld[27], 7);
  EXPECT_EQ(ledger().data.fuLiTaskType[27], kTaskReached);
  EXPECT_EQ(ledger().data.fuLiTaskSld[3], 1) << "day 1's check-in target is 1 and stops there";
  EXPECT_EQ(Saved()["fuLiTaskSld"][27], 7);
}

TEST_F(LedgerTest, WithdrawalRequirementsMoveInTurn) {
  for (int i = 0; i < 30; ++i) ledger().AddWithdrawInfo();
  EXPECT_EQ(ledger().data.requirements, (std::vector<int>{30, 0, 0, 0}));
  ledger().AddWithdrawInfo();
  EXPECT_EQ(ledger().data.requirements, (std::vector<int>{30, 1, 0, 0}));
  for (int i = 0; i < 1 + 50 + 50; ++i) ledger().AddWithdrawInfo();
  // Finishing the last one starts the first again from zero.
  EXPECT_EQ(ledger().data.requirements, (std::vector<int>{0, 2, 50, 50}));
  EXPECT_EQ(Saved()["requirements"], Json({0, 2, 50, 50}));
  // With all four at their targets nothing moves and nothing is written.
  ledger().data.requirements = {30, 2, 50, 50};
  ledger().AddWithdrawInfo();
  EXPECT_EQ(ledger().data.requirements, (std::vector<int>{30, 2, 50, 50}));
  EXPECT_EQ(Saved()["requirements"], Json({0, 2, 50, 50}));

  HD_DataManager& l = Reopen();
  l.data.requirements = {0, 0, 0, 0};
  l.data.gongXianValue = 5;
  l.AddWithdrawReq(0);  // none active: nothing moves, but the file is written
  EXPECT_EQ(l.data.requirements[0], 0);
  EXPECT_EQ(Saved()["gongXianValue"], 5);
  l.data.req_Index = 1;
  l.AddWithdrawReq(1);
  l.AddWithdrawReq(1);
  EXPECT_EQ(l.data.req_Index, 2);
  EXPECT_EQ(l.data.requirements[2], 0);
  l.AddWithdrawReq(7);  // outside the table: ignored
  l.AddWithdrawReq(-3);
  EXPECT_EQ(l.data.req_Index, 2);
}

TEST_F(LedgerTest, StoredFilesAreReadByNameWithDefaultsAndRanges) {
  // Members out of order, some missing, short or mistyped arrays, values out of range.
  WriteFile(R"({"taskType":[2,1,9,-1],"dKDays":3,"fuLiTaskSld":"none","req_Index":8,
               "moneyQuan":1234,"GetPhoneHD":[true],"isCanDaKa":"yes","dayLoadDate":20260301,
               "requirements":[4,3,2,1,0,9],"loadDayCount":2})");
  HD_JsonData& d = ledger().data;
  EXPECT_EQ(d.moneyQuan(), 1234);
  EXPECT_EQ(d.loadDayCount(), 2);
  EXPECT_EQ(d.dKDays, 3);
  EXPECT_TRUE(d.isCanDaKa);
  EXPECT_EQ(d.req_Index, -1);
  EXPECT_EQ(d.taskSld, std::vector<int>(14, 0));
  std::vector<int> states(14, 0);
  states[0] = 2;
  states[1] = 1;
  EXPECT_EQ(d.taskType, states);
  EXPECT_EQ(d.fuLiTaskSld, std::vector<int>(28, 0));
  EXPECT_EQ(d.GetPhoneHD, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(d.requirements, (std::vector<int>{4, 3, 2, 1, 0, 9}));
  EXPECT_EQ(d.GuaKaCount, 50);
  // Every count still works on the padded arrays.
  EXPECT_TRUE(ledger().UpdateTask(13));
}

TEST_F(LedgerTest, DamagedFilesAreKeptAsideInNumberedCopiesAndDefaultsWritten) {
  // Each damaged file goes to the next free copy; the first copy is never replaced, and with
  // every place taken the last one is reused.
  struct Case {
    const char* text;
    const char* keptAs;
  };
  const Case cases[] = {{"{\"moneyQuan\": 12", ".corrupt"},
                        {"[1,2,3]", ".corrupt.1"},
                        {"", ".corrupt.2"},
                        {"{{", ".corrupt.2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WriteFile(c.text);
    tessaro::test::LogCapture log;
    HD_DataManager& l = Reopen();
    EXPECT_EQ(l.data.moneyQuan(), 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(std::string("kept it as ") + File() + c.keptAs));
    EXPECT_EQ(*engine::files::ReadAll(File() + c.keptAs), c.text);
    EXPECT_EQ(*engine::files::ReadAll(File() + ".corrupt"), cases[0].text);
    EXPECT_EQ(Saved()["GuaKaCount"], 50);
  }
}

TEST_F(LedgerTest, FailedSaveIsLoggedAndTheRecordKeepsTheChange) {
  ledger();
  std::filesystem::remove(File());
  std::filesystem::create_directories(File() + "/blocker");  // the file's place is taken
  tessaro::test::LogCapture log;
  EXPECT_TRUE(ledger().UpdateTask(1));
  EXPECT_EQ(ledger().data.taskSld[1], 1);
  EXPECT_GE(log.Count(engine::LogLevel::Error), 1);
}

TEST_F(LedgerTest, EachNewDayMovesTheBonusDayOnAndReopensCheckIn) {
  ledger().data.isCanDaKa = false;
  ledger().SaveByJson();
  EXPECT_EQ(Reopen().data.loadDayCount(), 1) << "same day: nothing moves";
  EXPECT_FALSE(ledger().data.isCanDaKa);

  today = 20260302;
  HD_DataManager& l = Reopen();
  EXPECT_EQ(l.data.loadDayCount(), 2);
  EXPECT_TRUE(l.data.isCanDaKa);
  EXPECT_EQ(Saved()["dayLoadDate"], 20260302);

  // While running, a new date moves it on; a clock set back does not move it back.
  today = 20260303;
  EXPECT_EQ(l.GetIntervalDay(), 1);
  EXPECT_TRUE(l.JudgeTime(20260302));
  EXPECT_TRUE(l.CheckNewDay());
  EXPECT_EQ(l.data.loadDayCount(), 3);
  today = 20260220;
  EXPECT_FALSE(l.CheckNewDay());
  EXPECT_EQ(l.GetIntervalDay(), 0);
  EXPECT_EQ(l.data.loadDayCount(), 3);
  EXPECT_EQ(l.data.dayLoadDate, 20260303);
  EXPECT_EQ(l.GegTaday(), 20260220);

  // Month ends and the cap of seven.
  const int days[] = {20260331, 20260401, 20261231, 20270101, 20270102};
  for (int d : days) {
    today = d;
    l.UpdateTime(0);
  }
  EXPECT_EQ(l.data.loadDayCount(), 7);
  EXPECT_EQ(Saved()["loadDayCount"], 7);
}

}  // namespace
