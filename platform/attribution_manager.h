// platform/attribution_manager.h: the game's thin wrapper over the attribution SDK, reached
// through SDKManager::Instance().attribution.
//
// Rules:
// - Every send goes out at once with the map it names; the one- and two-argument forms reuse
//   `dict`, emptied and filled within the call.
// - Main thread only.
#pragma once

#include <map>
#include <string>

namespace Lumo {

class AttributionManager {
 public:
  using TextMap = std::map<std::string, std::string>;

  void SendEvent(const std::string& _name);
  void SendEvent(const std::string& _name, const std::string& _key, const std::string& _value);
  void SendEvent(const std::string& _name, const TextMap& _dict);

 private:
  TextMap dict;
};

class SDKManager {
 public:
  static SDKManager& Instance();
  AttributionManager attribution;
};

}  // namespace Lumo
