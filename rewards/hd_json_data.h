// rewards/hd_json_data.h: the reward record saved in "HD_Data.json".
//
// The file holds one JSON object without white space: "moneyQuan" and "loadDayCount" first, then
// the public members below in declaration order. Reading matches members by name; missing or
// mistyped members keep their defaults, stored arrays keep their length (short ones are padded
// from the defaults), and the values the game relies on are brought into range.
#pragma once

#include <vector>

#include "engine/json.h"

// Task states in `taskType` and `fuLiTaskType`.
enum HD_TaskState { kTaskRunning = 0, kTaskReached = 1, kTaskClaimed = 2 };

class HD_JsonData {
 public:
  static constexpr int kMoneyCap = 1000000;  // 100 yuan
  static constexpr int kLastDay = 7;
  static constexpr int kTaskCount = 14;
  static constexpr int kFuLiTaskCount = 28;
  static constexpr int kRequirementCount = 4;

  bool isNewPlayerHD = true;
  int dKDays = 0;
  int gongXianValue = 0;
  bool isCanDaKa = true;
  bool AiChou = false;
  std::vector<int> propCount{0, 0, 0, 0, 180, 0};
  bool isLingFuLi_200 = false;
  int lastSignDate = 0;
  int signCount = 0;
  bool isWithdraw3 = false;
  int dayLoadDate = 0;  // yyyymmdd of the last day the bonus day moved on
  int openHDCount = 0;
  int useTipCount = 0;
  int GuaKaCount = 50;
  std::vector<bool> GetPhoneHD = std::vector<bool>(3, false);
  std::vector<bool> ZhuanPanHD = std::vector<bool>(3, false);
  std::vector<int> tedayGetProp = std::vector<int>(6, 0);
  int req_Index = -1;
  std::vector<int> requirements = std::vector<int>(kRequirementCount, 0);
  std::vector<int> taskSld = std::vector<int>(kTaskCount, 0);
  std::vector<int> taskType = std::vector<int>(kTaskCount, 0);
  std::vector<int> fuLiTaskSld = std::vector<int>(kFuLiTaskCount, 0);
  std::vector<int> fuLiTaskType = std::vector<int>(kFuLiTaskCount, 0);

  // Coupons; every assignment is capped at kMoneyCap.
  int moneyQuan() const { return _moneyQuan; }
  void setMoneyQuan(int value) { _moneyQuan = value < kMoneyCap ? value : kMoneyCap; }
  // Current day of the seven-day bonus; capped at kLastDay.
  int loadDayCount() const { return _loadDayCount; }
  void setLoadDayCount(int value) { _loadDayCount = value < kLastDay ? value : kLastDay; }

  engine::Json ToJson() const;
  // A record from a file's object: defaults for what it lacks, values brought into range.
  static HD_JsonData FromJson(const engine::Json& obj);

  bool operator==(const HD_JsonData&) const = default;

 private:
  int _moneyQuan = 0;
  int _loadDayCount = 0;
};
