#include "rewards/hd_json_data.h"

#include <limits>

#include "rewards/save_file.h"

// One list of the members after the two capped ones keeps the file's order and the reader in
// step; the number is the shortest stored array that replaces the default (0: any).
template <class Record, class Visit>
static void EachMember(Record& d, Visit&& v) {
  v("isNewPlayerHD", d.isNewPlayerHD, 0);
  v("dKDays", d.dKDays, 0);
  v("gongXianValue", d.gongXianValue, 0);
  v("isCanDaKa", d.isCanDaKa, 0);
  v("AiChou", d.AiChou, 0);
  v("propCount", d.propCount, 6);
  v("isLingFuLi_200", d.isLingFuLi_200, 0);
  v("lastSignDate", d.lastSignDate, 0);
  v("signCount", d.signCount, 0);
  v("isWithdraw3", d.isWithdraw3, 0);
  v("dayLoadDate", d.dayLoadDate, 0);
  v("openHDCount", d.openHDCount, 0);
  v("useTipCount", d.useTipCount, 0);
  v("GuaKaCount", d.GuaKaCount, 0);
  v("GetPhoneHD", d.GetPhoneHD, 3);
  v("ZhuanPanHD", d.ZhuanPanHD, 3);
  v("tedayGetProp", d.tedayGetProp, 6);
  v("req_Index", d.req_Index, 0);
  v("requirements", d.requirements, HD_JsonData::kRequirementCount);
  v("taskSld", d.taskSld, HD_JsonData::kTaskCount);
  v("taskType", d.taskType, HD_JsonData::kTaskCount);
  v("fuLiTaskSld", d.fuLiTaskSld, HD_JsonData::kFuLiTaskCount);
  v("fuLiTaskType", d.fuLiTaskType, HD_JsonData::kFuLiTaskCount);
}

engine::Json HD_JsonData::ToJson() const {
  engine::Json j = engine::Json::object();
  j["moneyQuan"] = _moneyQuan;
  j["loadDayCount"] = _loadDayCount;
  EachMember(*this, [&j](const char* name, const auto& value, size_t) { j[name] = value; });
  return j;
}

namespace {
void KeepStates(std::vector<int>& states) {
  for (int& s : states)
    if (s < kTaskRunning || s > kTaskClaimed) s = kTaskRunning;
}
}  // namespace

HD_JsonData HD_JsonData::FromJson(const engine::Json& obj) {
  HD_JsonData d;
  int money = d._moneyQuan, day = d._loadDayCount;
  save_file::ReadClamped(obj, "moneyQuan", money, 0, kMoneyCap);
  save_file::ReadClamped(obj, "loadDayCount", day, std::numeric_limits<int>::min(), kLastDay);
  d.setMoneyQuan(money);
  d.setLoadDayCount(day);
  EachMember(d, [&obj](const char* name, auto& value, size_t minLength) {
    if constexpr (requires { save_file::Read(obj, name, value, minLength); })
      save_file::Read(obj, name, value, minLength);
    else
      save_file::Read(obj, name, value);
  });
  if (d.req_Index < -1 || d.req_Index >= kRequirementCount) d.req_Index = -1;
  // A bonus day that has begun (a valid date) is one of the seven days.
  if (d._loadDayCount < 1 && d.dayLoadDate > 0) d._loadDayCount = 1;
  KeepStates(d.taskType);
  KeepStates(d.fuLiTaskType);
  return d;
}
