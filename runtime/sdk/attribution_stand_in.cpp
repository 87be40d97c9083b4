// Desktop stand-in for the attribution SDK: events are kept in a short ring, never sent.
#include <deque>
#include <memory>

#include "engine/attribution.h"
#include "runtime/core/module.h"

namespace engine {

namespace {
std::deque<Attribution::Event>& attributionRecord() {
  static std::deque<Attribution::Event> r;
  return r;
}
}  // namespace

void Attribution::TrackEvent(const std::string& name, const Values& values) {
  auto& r = attributionRecord();
  r.push_back({name, values});
  while (r.size() > kRecorded) r.pop_front();
}

std::vector<Attribution::Event> Attribution::RecordedEvents() {
  return {attributionRecord().begin(), attributionRecord().end()};
}

void Attribution::ClearRecord() { attributionRecord().clear(); }

}  // namespace engine

namespace rt {
namespace {
// Only here so every engine starts with an empty attributionRecord.
class AttributionModule final : public Module {
 public:
  AttributionModule() { engine::Attribution::ClearRecord(); }
  ~AttributionModule() override { engine::Attribution::ClearRecord(); }
  const char* name() const override { return "attribution"; }
};
}  // namespace
}  // namespace rt

RT_REGISTER_MODULE(Attribution, 610,
                   [](rt::Engine&) { return std::make_unique<rt::AttributionModule>(); });
