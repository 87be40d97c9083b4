/*
 * Reports each event to the server as a form post and, depending on the overload, to the
 * attribution SDK. Post does the server half and also records the event in a bounded list, which
 * the "analytics" driver query returns beside the recorded attribution events. The forms without a
 * JSON argument always reach both sides; the JSON form reaches attribution only for names listed
 * in afEvent.
 */
#include "platform/data_analytics.h"

#include "engine/attribution.h"
#include "engine/driver.h"
#include "engine/log.h"
#include "engine/web.h"
#include "platform/attribution_manager.h"
#include "services/http_manager.h"
#include "services/persistent_routines.h"

namespace Lumo {

namespace {

constexpr size_t kPostedKept = 64;

std::string ValueText(const engine::Json& v) {
  // dump() would put quotes around a string, so strings are taken as they are; the number 5
  // becomes "5".
  return v.is_string() ? v.get<std::string>() : v.dump();
}

engine::Json AnalyticsQuery(const engine::Json&) {
  engine::Json attribution = engine::Json::array();
  for (const auto& e : engine::Attribution::RecordedEvents())
    attribution.push_back({{"name", e.name}, {"values", e.values}});
  return {{"server", DataAnalytics::Instance().PostedEvents()}, {"attribution", attribution}};
}

// The comma expression registers the query during static initialisation and yields true for the
// constant.
[[maybe_unused]] const bool kAnalyticsQueryRegistered =
    (engine::Driver::Register("analytics", AnalyticsQuery), true);

}  // namespace

DataAnalytics& DataAnalytics::Instance() {
  static DataAnalytics instance;
  return instance;
}

void DataAnalytics::Post(const std::string& eventName, const engine::Json& fields) {
  engine::WebForm form;
  form.AddField("method", "report");
  form.AddField("eventname", eventName);
  for (auto& [name, value] : fields.items()) {
    // Anything that is not an integer is read as a string, and get throws for other types, so
    // callers must pass only integers and strings.
    if (value.is_number_integer())
      form.AddField(name, value.get<int64_t>());
    else
      form.AddField(name, value.get<std::string>());
  }
  m_posted.push_back({{"eventname", eventName}, {"fields", fields}});
  // The 65th event pushes out the oldest, leaving 64. Events are recorded before the request
  // starts, so the list says nothing about delivery.
  if (m_posted.size() > kPostedKept) m_posted.erase(m_posted.begin());
  PersistentRoutines::Start(HttpManager::Instance().HttpPost("DataAnalyticsAPI", std::move(form),
                                                             TextCallback{}, TextCallback{}));
}

void DataAnalytics::SendEvent(const std::string& _eventName) {
  Post(_eventName, engine::Json::object());
  SDKManager::Instance().attribution.SendEvent(_eventName);
}

void DataAnalytics::SendEvent(const std::string& _eventName, const std::string& _paramName,
                              const std::string& _paramValue) {
  Post(_eventName, engine::Json{{_paramName, _paramValue}});
  SDKManager::Instance().attribution.SendEvent(_eventName, _paramName, _paramValue);
}

void DataAnalytics::SendEvent(const std::string& _eventName, const std::string& _paramName,
                              int64_t _paramValue) {
  Post(_eventName, engine::Json{{_paramName, _paramValue}});
  // The server form gets the integer itself, while the attribution map holds only text, so 3 goes
  // there as "3".
  SDKManager::Instance().attribution.SendEvent(_eventName, _paramName, std::to_string(_paramValue));
}

void DataAnalytics::SendEvent(const std::string& _eventName, const engine::Json& _parm) {
  engine::Json fields = engine::Json::object();
  AttributionManager::TextMap text;
  // Parameters that are not an object add no fields, but the event is still posted.
  if (_parm.is_object()) {
    for (auto& [name, value] : _parm.items()) {
      // Only types that Post can read enter `fields`. A value of 1.5 is left out there with a
      // warning, yet still enters `text` as "1.5".
      if (value.is_number_integer() || value.is_string())
        fields[name] = value;
      else
        engine::Log::Warning(name + " params type error,just support int,string");
      text[name] = ValueText(value);
    }
  }
  Post(_eventName, fields);
  if (std::find(afEvent.begin(), afEvent.end(), _eventName) != afEvent.end())
    SDKManager::Instance().attribution.SendEvent(_eventName, text);
}

void DataAnalytics::SendError(const std::string& _reason) { SendEvent("error", "reason", _reason); }

void DataAnalytics::SendWarning(const std::string& _reason) {
  SendEvent("warning", "reason", _reason);
}

engine::Json DataAnalytics::PostedEvents() const { return m_posted; }

}  // namespace Lumo
