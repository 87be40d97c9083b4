/*
 * Keeps the reward progress record: task counts, the seven-day tasks, the withdrawal requirements
 * and the day counter. Init loads the record from a JSON file and then checks for a new day; later
 * calls change the live record and write the whole of it back. Task states are derived from counts
 * and targets, except that a claimed state is kept. Dates are stored as yyyymmdd and turned into
 * day numbers before they are compared.
 */
#include "rewards/hd_data_manager.h"

#include <chrono>
#include <optional>

#include "engine/log.h"
#include "engine/paths.h"
#include "engine/time.h"
#include "rewards/save_file.h"

const std::array<std::string, HD_JsonData::kRequirementCount> HD_DataManager::withdrawTips = {
    "领取30次在线红包", "签到两天", "寻宝50次", "摇奖参与50次"};

namespace {
// An empty function means the engine's own date is used.
std::function<int()>& TodayOverride() {
  static std::function<int()> today;
  return today;
}
// Days since the epoch of a yyyymmdd date; nothing for a value that is not a date.
std::optional<int> DayNumber(int ymd) {
  using namespace std::chrono;
  // 20240315 splits into 2024, 3 and 15; a date such as 20240230 fails the check below.
  year_month_day d{year(ymd / 10000), month(unsigned(ymd / 100 % 100)), day(unsigned(ymd % 100))};
  if (ymd <= 0 || !d.ok()) return std::nullopt;
  return sys_days(d).time_since_epoch().count();
}
}  // namespace

void HD_DataManager::SetToday(std::function<int()> today) { TodayOverride() = std::move(today); }

void HD_DataManager::Init() {
  defaultJsonPath = engine::Paths::persistentDataPath() + "/HD_Data.json";
  engine::Log::Info(defaultJsonPath);
  data = ReadJsonData();
  // Must follow the load, because it compares today with the stored date and may save the record.
  CheckNewDay();
}

void HD_DataManager::SaveByJson() {
  // A failed write is logged by the writer; the live record keeps the change.
  save_file::WriteObject(defaultJsonPath, data.ToJson());
}

HD_JsonData HD_DataManager::ReadJsonData() { return save_file::ReadRecord(defaultJsonPath, data); }

bool HD_DataManager::UpdateTask(int id) {
  if (id < 0 || id >= HD_JsonData::kTaskCount) return false;
  // The count stops at its target, and a call after that changes and saves nothing.
  if (data.taskSld[id] >= taskArray[id]) return false;
  ++data.taskSld[id];
  UpdataTaskType();
  SaveByJson();
  return true;
}

void HD_DataManager::UpdataTaskType() {
  // Claimed tasks are skipped, since a full count would otherwise turn them back to reached and
  // allow a second claim.
  for (int id = 0; id < HD_JsonData::kTaskCount; ++id)
    if (data.taskType[id] != kTaskClaimed)
      data.taskType[id] = data.taskSld[id] >= taskArray[id] ? kTaskReached : kTaskRunning;
}

void HD_DataManager::UpdateFuLiTask(int id) {
  int kind = id % 4;  // keeps the sign of id: the negative ids of day 0 count nothing
  if (kind < 0) return;
  for (int day = 0; day < 7; ++day) {
    // One call counts for the same kind on all seven days: id 6 gives kind 2, so indexes 2, 6, 10
    // and on to 26 each gain one unless already full.
    int index = kind + 4 * day;
    if (data.fuLiTaskSld[index] >= fuLiTaskArray[index]) continue;
    ++data.fuLiTaskSld[index];
    UpdataFuLiTaskType();
    SaveByJson();
  }
}

void HD_DataManager::UpdataFuLiTaskType() {
  for (int i = 0; i < HD_JsonData::kFuLiTaskCount; ++i)
    if (data.fuLiTaskType[i] != kTaskClaimed)
      data.fuLiTaskType[i] = data.fuLiTaskSld[i] >= fuLiTaskArray[i] ? kTaskReached : kTaskRunning;
}

void HD_DataManager::AddWithdrawReq(int index) {
  // Only the requirement whose turn it is can advance; a call for another index changes no count.
  if (index >= 0 && index < HD_JsonData::kRequirementCount && index == data.req_Index &&
      data.requirements[index] < withdrawTargets[index]) {
    ++data.requirements[index];
    if (data.requirements[index] >= withdrawTargets[index]) {
      // Completing one passes the turn on and restarts the next from zero; after index 3 the turn
      // goes back to 0.
      if (++data.req_Index > 3) data.req_Index = 0;
      data.requirements[data.req_Index] = 0;
    }
  }
  SaveByJson();
}

void HD_DataManager::AddWithdrawInfo() {
  for (int j = 0; j < HD_JsonData::kRequirementCount; ++j) {
    // The first unfinished requirement takes the step. Finishing one clears its successor, and
    // finishing the last clears the first, so the round can begin again.
    if (data.requirements[j] >= withdrawTargets[j]) continue;
    if (++data.requirements[j] == withdrawTargets[j])
      data.requirements[(j + 1) % HD_JsonData::kRequirementCount] = 0;
    SaveByJson();
    return;
  }
}

int HD_DataManager::GegTaday() const {
  auto& today = TodayOverride();
  return today ? today() : engine::Time::today();
}

bool HD_DataManager::JudgeTime(int time) const {
  auto then = DayNumber(time), now = DayNumber(GegTaday());
  // An unreadable stored date counts as past; the same day, or a clock set back, does not.
  return !then || (now && *now > *then);
}

int HD_DataManager::GetIntervalDay() const {
  auto then = DayNumber(data.dayLoadDate), now = DayNumber(GegTaday());
  // Day numbers make month ends come out right: from 20240228 to 20240301 is 2 days, where plain
  // subtraction would give 73.
  return then && now && *now > *then ? *now - *then : 0;
}

void HD_DataManager::UpdateTime(int /*index*/) {
  // CheckNewDay has already saved when it answers true, so the record is written once either way.
  if (!CheckNewDay()) SaveByJson();
}

bool HD_DataManager::CheckNewDay() {
  int today = GegTaday();
  if (data.dayLoadDate == 0 || !DayNumber(data.dayLoadDate)) {
    // First start (or a date that is not one): today is the first bonus day.
    data.setLoadDayCount(data.loadDayCount() < 1 ? 1 : data.loadDayCount());
    data.dayLoadDate = today;
    SaveByJson();
    return true;
  }
  if (!JudgeTime(data.dayLoadDate)) return false;
  // Adds one however long the gap: with a count of 4 and three days away, the new count is 5.
  data.setLoadDayCount(data.loadDayCount() + 1);
  data.isCanDaKa = true;
  data.dayLoadDate = today;
  SaveByJson();
  return true;
}
