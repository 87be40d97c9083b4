// Record-type names for typed JSON and the response map.
#include <unordered_map>

#include "engine/md5.h"
#include "services/game_utility.h"

namespace GameUtility {

const ResponseMap* ResponseValue::AsMap() const {
  // Gives null when the value holds plain JSON. The map is borrowed, so it must not be used after
  // the last owner of it is gone.
  auto* p = std::get_if<std::shared_ptr<const ResponseMap>>(&value);
  return p ? p->get() : nullptr;
}

const engine::Json* ResponseValue::AsJson() const { return std::get_if<engine::Json>(&value); }

namespace Serialization {
namespace {

// Built on the first call, so a registration made while another file's statics are being
// initialised finds the map ready.
std::unordered_map<const void*, std::string>& TypeNames() {
  static std::unordered_map<const void*, std::string> names;
  return names;
}

// Answers nest a few objects deep; a deeper one is refused before it can exhaust the stack.
constexpr int kMaxAnswerDepth = 64;

// The root counts as level 1, so level 64 is still converted and level 65 throws. Arrays stay raw
// JSON, and objects inside them are neither converted nor counted.
ResponseMap ToMap(const engine::Json& object, int depth) {
  if (depth > kMaxAnswerDepth)
    throw JsonTypeError("DeserializeToDictionary: objects nested more than " +
                        std::to_string(kMaxAnswerDepth) + " deep");
  ResponseMap map;
  for (auto& [key, member] : object.items()) {
    ResponseValue v;
    if (member.is_object())
      v.value = std::make_shared<const ResponseMap>(ToMap(member, depth + 1));
    else
      v.value = member;
    map.insert_or_assign(key, std::move(v));
  }
  return map;
}

}  // namespace

void RegisterRecordTypeName(std::string_view name, const void* typeKey) {
  TypeNames()[typeKey] = std::string(name);
}

// The pointer survives later registrations of other keys, because the map's nodes do not move;
// registering the same key again changes the string behind it.
const std::string* RecordTypeName(const void* typeKey) {
  auto it = TypeNames().find(typeKey);
  return it == TypeNames().end() ? nullptr : &it->second;
}

ResponseMap DeserializeToDictionary(std::string_view jsonStr) {
  engine::Json j = engine::Json::parse(jsonStr);
  if (!j.is_object()) throw JsonTypeError("DeserializeToDictionary: the text is not a JSON object");
  return ToMap(j, 1);
}

}  // namespace Serialization

namespace Ecryption {
std::string MD5(std::string_view _str) { return engine::Md5Hex(_str); }
}  // namespace Ecryption

}  // namespace GameUtility
