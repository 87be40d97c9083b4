// rewards/hd_data_manager.h: the reward ledger: owns the reward record, counts task events and
// saves "HD_Data.json" after every change.
//
// Rules:
// - Main thread. Created on first Instance() (which loads the record); lives for the run.
// - `data` is never replaced after Init(); callers keep references to it and change members
//   directly, then call SaveByJson().
// - Counting past a target is refused silently; claimed tasks (state 2) stay claimed.
// - Days: the bonus day (`loadDayCount`) moves on by one, and a check-in day can be earned again,
//   on each new local calendar day seen at start or while running (CheckNewDay). A clock set back
//   never moves the day back.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "rewards/hd_json_data.h"
#include "shell/singleton.h"

class HD_DataManager : public Singleton<HD_DataManager> {
 public:
  static constexpr std::array<int, HD_JsonData::kTaskCount> taskArray = {1, 1, 1,  1, 3,  3, 3,
                                                                         3, 5, 15, 3, 10, 3, 10};
  static constexpr std::array<int, HD_JsonData::kFuLiTaskCount> fuLiTaskArray = {
      5,  5, 5,  1,  20, 10, 10,  2,   30,  20, 20,  3,   50,  30,
      30, 4, 70, 50, 50, 5,  100, 200, 100, 6,  200, 400, 200, 7};
  static constexpr std::array<int, HD_JsonData::kRequirementCount> withdrawTargets = {30, 2, 50,
                                                                                      50};
  static const std::array<std::string, HD_JsonData::kRequirementCount> withdrawTips;

  HD_JsonData data;

  void Init() override;
  void UnInit() override {}

  void SaveByJson();
  HD_JsonData ReadJsonData();

  bool UpdateTask(int id);
  void UpdataTaskType();
  void UpdateFuLiTask(int id);
  void UpdataFuLiTaskType();
  void AddWithdrawReq(int index);
  void AddWithdrawInfo();

  // True when `time` (yyyymmdd) is an earlier day than today.
  bool JudgeTime(int time) const;
  // Today as yyyymmdd, local time.
  int GegTaday() const;
  // Whole days from the last day the bonus moved on (`dayLoadDate`) to today; 0 when not later.
  int GetIntervalDay() const;
  // Moves the bonus day on when the date changed, then saves.
  void UpdateTime(int index);
  // Moves the bonus day on when today is later than `dayLoadDate`; true when it did (and saved).
  bool CheckNewDay();

  // Tests and tools replace the clock (answers today as yyyymmdd); empty restores local time.
  static void SetToday(std::function<int()> today);

  const std::string& path() const { return defaultJsonPath; }

 private:
  std::string defaultJsonPath;
};
