// platform/data_analytics.h: every analytics event of the game, sent to the game server
// ("DataAnalyticsAPI") and, for most forms, to the attribution SDK.
//
//   GI::Analytics().SendEvent("fail_reward_ad", "reason", "no fill");
//   GI::Analytics().SendEvent(GI::Analytics().EventLevelUp(), engine::Json{{"level", 7}});
//
// Rules:
// - Fire and forget: no answer is read, nothing is retried or queued. Posts run on the persistent
//   routine host, so an event sent just before a scene switch still goes out.
// - The one-name and one-parameter forms always go to attribution too; the map form only for the
//   events in `afEvent` ("success_reward_ad", "success_inters_ad"), so "levelup" and "game_fail"
//   reach the server only.
// - Map form: integer and text values become form fields; any other value is left out of the
//   form with the warning "<name> params type error,just support int,string" (it still goes to
//   attribution as text when the event does).
// - The driver query "analytics" lists the last 64 events posted and the last 64 given to the
//   attribution SDK, with their fields.
// - Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/json.h"

namespace Lumo {

class IDataAnalytics {
 public:
  virtual ~IDataAnalytics() = default;
  virtual const std::string& ParamLevel() const = 0;
  virtual const std::string& ParamCoin() const = 0;
  virtual const std::string& ParamDiamond() const = 0;
  virtual const std::string& EventLevelUp() const = 0;
  virtual const std::string& EventRewardAdSuccess() const = 0;
  virtual const std::string& EventIntersAdSuccess() const = 0;
  virtual void SendEvent(const std::string& _eventName) = 0;
  virtual void SendEvent(const std::string& _eventName, const std::string& _paramName,
                         const std::string& _paramValue) = 0;
  virtual void SendEvent(const std::string& _eventName, const std::string& _paramName,
                         int64_t _paramValue) = 0;
  // `_parm` is a JSON object; its members are walked in their order.
  virtual void SendEvent(const std::string& _eventName, const engine::Json& _parm) = 0;
  virtual void SendError(const std::string& _reason) = 0;
  virtual void SendWarning(const std::string& _reason) = 0;
};

class DataAnalytics : public IDataAnalytics {
 public:
  static DataAnalytics& Instance();

  const std::string& ParamLevel() const override { return kParamLevel; }
  const std::string& ParamCoin() const override { return kParamCoin; }
  const std::string& ParamDiamond() const override { return kParamDiamond; }
  const std::string& EventLevelUp() const override { return kEventLevelUp; }
  const std::string& EventRewardAdSuccess() const override { return kEventRewardAdSuccess; }
  const std::string& EventIntersAdSuccess() const override { return kEventIntersAdSuccess; }

  // Disambiguates literals: SendEvent("levelup", "level", 7).
  void SendEvent(const std::string& _eventName, const std::string& _paramName, int _paramValue) {
    SendEvent(_eventName, _paramName, int64_t(_paramValue));
  }
  void SendEvent(const std::string& _eventName, const std::string& _paramName,
                 const char* _paramValue) {
    SendEvent(_eventName, _paramName, std::string(_paramValue));
  }
  void SendEvent(const std::string& _eventName) override;
  void SendEvent(const std::string& _eventName, const std::string& _paramName,
                 const std::string& _paramValue) override;
  void SendEvent(const std::string& _eventName, const std::string& _paramName,
                 int64_t _paramValue) override;
  void SendEvent(const std::string& _eventName, const engine::Json& _parm) override;
  void SendError(const std::string& _reason) override;
  void SendWarning(const std::string& _reason) override;

  // The events posted to the server, oldest first, at most 64: {"eventname", "fields"}.
  engine::Json PostedEvents() const;
  void ClearRecord() { m_posted = engine::Json::array(); }

  std::vector<std::string> afEvent{"success_reward_ad", "success_inters_ad"};

 private:
  inline static const std::string kParamLevel = "level";
  inline static const std::string kParamCoin = "coin";
  inline static const std::string kParamDiamond = "diamond";
  inline static const std::string kEventLevelUp = "levelup";
  inline static const std::string kEventRewardAdSuccess = "success_reward_ad";
  inline static const std::string kEventIntersAdSuccess = "success_inters_ad";

  // Posts "method"="report", "eventname", then `fields` (text or integer values only).
  void Post(const std::string& eventName, const engine::Json& fields);
  engine::Json m_posted = engine::Json::array();
};

}  // namespace Lumo
