/*
 * Funnels the shorter SendEvent forms into the map form, which hands the event to
 * engine::Attribution.
 */
#include "platform/attribution_manager.h"

#include "engine/attribution.h"

namespace Lumo {

void AttributionManager::SendEvent(const std::string& _name) {
  dict.clear();
  SendEvent(_name, dict);
}

void AttributionManager::SendEvent(const std::string& _name, const std::string& _key,
                                   const std::string& _value) {
  // Without this, the pair left by an earlier call would go out with this event as well.
  dict.clear();
  dict[_key] = _value;
  SendEvent(_name, dict);
}

void AttributionManager::SendEvent(const std::string& _name, const TextMap& _dict) {
  engine::Attribution::TrackEvent(_name, _dict);
}

SDKManager& SDKManager::Instance() {
  static SDKManager instance;
  return instance;
}

}  // namespace Lumo
