#include "rewards/hd_json_data.h"

#include <limits>

#include "rewards/save_file.h"

engine::Json HD_JsonData::ToJson() const {
  engine::Json j = engine::Json::object();
  j["moneyQuan"] = _moneyQuan;
  j["loadDayCount"] = _loadDayCount;
  j["isNewPlayerHD"] = isNewPlayerHD;
  j["dKDays"] = dKDays;
  j["gongXianValue"] = gongXianValue;
  j["isCanDaKa"] = isCanDaKa;
  j["AiChou"] = AiChou;
  j["propCount"] = propCount;
  j["isLingFuLi_200"] = isLingFuLi_200;
  j["lastSignDate"] = lastSignDate;
  j["signCount"] = signCount;
  j["isWithdraw3"] = isWithdraw3;
  j["dayLoadDate"] = dayLoadDate;
  j["openHDCount"] = openHDCount;
  j["useTipCount"] = useTipCount;
  j["GuaKaCount"] = GuaKaCount;
  j["GetPhoneHD"] = GetPhoneHD;
  j["ZhuanPanHD"] = ZhuanPanHD;
  j["tedayGetProp"] = tedayGetProp;
  j["req_Index"] = req_Index;
  j["requirements"] = requirements;
  j["taskSld"] = taskSld;
  j["taskType"] = taskType;
  j["fuLiTaskSld"] = fuLiTaskSld;
  j["fuLiTaskType"] = fuLiTaskType;
  return j;
}

namespace {
void KeepStates(std::vector<int>& states) {
  for (int& s : states)
    if (s < kTaskRunning || s > kTaskClaimed) s = kTaskRunning;
}
}  // namespace

HD_JsonData HD_JsonData::FromJson(const engine::Json& obj) {
  using save_file::Read;
  HD_JsonData d;
  int money = d._moneyQuan, day = d._loadDayCount;
  save_file::ReadClamped(obj, "moneyQuan", money, 0, kMoneyCap);
  save_file::ReadClamped(obj, "loadDayCount", day, std::numeric_limits<int>::min(), kLastDay);
  d.setMoneyQuan(money);
  d.setLoadDayCount(day);
  Read(obj, "isNewPlayerHD", d.isNewPlayerHD);
  Read(obj, "dKDays", d.dKDays);
  Read(obj, "gongXianValue", d.gongXianValue);
  Read(obj, "isCanDaKa", d.isCanDaKa);
  Read(obj, "AiChou", d.AiChou);
  Read(obj, "propCount", d.propCount, 6);
  Read(obj, "isLingFuLi_200", d.isLingFuLi_200);
  Read(obj, "lastSignDate", d.lastSignDate);
  Read(obj, "signCount", d.signCount);
  Read(obj, "isWithdraw3", d.isWithdraw3);
  Read(obj, "dayLoadDate", d.dayLoadDate);
  Read(obj, "openHDCount", d.openHDCount);
  Read(obj, "useTipCount", d.useTipCount);
  Read(obj, "GuaKaCount", d.GuaKaCount);
  Read(obj, "GetPhoneHD", d.GetPhoneHD, 3);
  Read(obj, "ZhuanPanHD", d.ZhuanPanHD, 3);
  Read(obj, "tedayGetProp", d.tedayGetProp, 6);
  Read(obj, "req_Index", d.req_Index);
  Read(obj, "requirements", d.requirements, kRequirementCount);
  Read(obj, "taskSld", d.taskSld, kTaskCount);
  Read(obj, "taskType", d.taskType, kTaskCount);
  Read(obj, "fuLiTaskSld", d.fuLiTaskSld, kFuLiTaskCount);
  Read(obj, "fuLiTaskType", d.fuLiTaskType, kFuLiTaskCount);
  if (d.req_Index < -1 || d.req_Index >= kRequirementCount) d.req_Index = -1;
  // A bonus day that has begun (a valid date) is one of the seven days.
  if (d._loadDayCount < 1 && d.dayLoadDate > 0) d._loadDayCount = 1;
  KeepStates(d.taskType);
  KeepStates(d.fuLiTaskType);
  return d;
}
