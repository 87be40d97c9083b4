// Answers of the game server as the game reads them: the body of a form post becomes a response
// map, and the login answer's "data" sets the player id.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/log.h"
#include "platform/user_model.h"
#include "services/game_utility.h"
#include "tests/fuzz/fuzz_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tessaro::fuzz::FuzzEngine();
  static const bool quiet = (engine::Log::SetEnabled(false), true);
  (void)quiet;
  std::string_view body(reinterpret_cast<const char*>(data), size);
  GameUtility::ResponseMap map;
  try {
    map = GameUtility::Serialization::DeserializeToDictionary(body);
  } catch (const std::exception&) {
    return 0;  // not a JSON object: the post's routine ends with the error logged
  }
  int code = 0;
  GameUtility::TryReadNumber(map, "code", code);
  auto it = map.find("data");
  if (it != map.end()) Lumo::UserModel::Instance().LogInSuccess(it->second.AsMap());
  return 0;
}
