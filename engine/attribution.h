// engine/attribution.h: the attribution SDK: in-app events with a name and text values.
//
//   engine::Attribution::TrackEvent("success_reward_ad", {});
//
// Rules:
// - Fire and forget: nothing is answered and failures are not observed.
// - The desktop stand-in sends nothing anywhere; it keeps the last kRecorded events for the
//   automation driver and tests (RecordedEvents, oldest first). A new engine starts empty.
// - Main thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace engine {

class Attribution {
 public:
  using Values = std::map<std::string, std::string>;
  struct Event {
    std::string name;
    Values values;
  };
  static constexpr size_t kRecorded = 64;

  static void TrackEvent(const std::string& name, const Values& values);
  static std::vector<Event> RecordedEvents();
  static void ClearRecord();
};

}  // namespace engine
