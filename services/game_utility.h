// services/game_utility.h: small static helpers shared across the game.
//
// Sections: Serialization (JSON records, the response map) - Ecryption (MD5) - UI (rect, alpha,
// sorting, colour) - Native (review, app tracking).
//
// Rules:
// - Records are turned into JSON through nlohmann's to_json/from_json for the record type
//   (NLOHMANN_DEFINE_TYPE_INTRUSIVE or hand-written), so "public members" means those listed.
// - Typed JSON (Serialize_Json) only ever restores types registered with RegisterRecordType:
//   a type name from outside text never picks a type that was not registered.
// - Main thread only (the UI helpers touch nodes).
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/json.h"
#include "engine/math.h"

namespace engine {
class Node;
class Canvas;
class CanvasGroup;
}  // namespace engine

namespace GameUtility {

// --- the response map: a JSON object as member name -> value, nested objects again as maps ---
struct ResponseValue;
using ResponseMap = std::map<std::string, ResponseValue>;
struct ResponseValue {
  // A nested object, or any other JSON value as the reader gave it (whole numbers as integers).
  std::variant<engine::Json, std::shared_ptr<const ResponseMap>> value;

  bool IsMap() const { return value.index() == 1; }
  // The nested map; null when this value is not an object.
  const ResponseMap* AsMap() const;
  // The plain value; null when this value is a nested object.
  const engine::Json* AsJson() const;
};

// Reads a number member into `out` when it is there and fits T exactly; otherwise `out` is left
// unchanged and false is answered (a number that does not fit is ignored, never truncated).
template <class T>
bool TryReadNumber(const ResponseMap& map, std::string_view key, T& out);

namespace Serialization {

class JsonTypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The record as JSON: through its ordered to_json when it has one (member order as written),
// else through a plain one (NLOHMANN_DEFINE_TYPE_INTRUSIVE).
template <class T>
engine::Json ToJson(const T& obj) {
  if constexpr (std::is_constructible_v<engine::Json, const T&>)
    return engine::Json(obj);
  else
    return engine::Json::parse(nlohmann::json(obj).dump());
}
template <class T>
T FromJson(const engine::Json& j) {
  if constexpr (std::is_constructible_v<engine::Json, const T&>)
    return j.template get<T>();
  else
    return nlohmann::json::parse(j.dump()).template get<T>();
}

// JSON text of a record's members, compact, without type information.
template <class T>
std::string Serialize_Json_ContentOnly(const T& obj) {
  return ToJson(obj).dump();
}
// A record read from such text; nlohmann's parse or type error on bad text.
template <class T>
T Deserialize_Json_ContentOnly(std::string_view jsonStr) {
  return FromJson<T>(engine::Json::parse(jsonStr));
}

// Registers a record type under `name` for the typed forms below.
void RegisterRecordTypeName(std::string_view name, const void* typeKey);
// The name registered for a type key, or null.
const std::string* RecordTypeName(const void* typeKey);
template <class T>
const void* RecordTypeKey() {
  static const char key = 0;
  return &key;
}
template <class T>
void RegisterRecordType(std::string_view name) {
  RegisterRecordTypeName(name, RecordTypeKey<T>());
}

inline constexpr std::string_view kTypeMember = "$type";

// JSON of the record with its registered type name in "$type"; JsonTypeError when T is not
// registered.
template <class T>
std::string Serialize_Json(const T& obj) {
  const std::string* name = RecordTypeName(RecordTypeKey<T>());
  if (!name) throw JsonTypeError("Serialize_Json: record type is not registered");
  engine::Json body = ToJson(obj);
  engine::Json out = engine::Json::object();
  out[std::string(kTypeMember)] = *name;
  for (auto& [k, v] : body.items()) out[k] = v;
  return out.dump();
}
// Reads typed JSON back; JsonTypeError when "$type" is missing or is not T's registered name.
template <class T>
T Deserialize_Json(std::string_view jsonStr) {
  engine::Json j = engine::Json::parse(jsonStr);
  const std::string* name = RecordTypeName(RecordTypeKey<T>());
  auto it = j.is_object() ? j.find(kTypeMember) : j.end();
  if (!name || it == j.end() || !it->is_string() || it->template get<std::string>() != *name)
    throw JsonTypeError("Deserialize_Json: type name is not the requested record type");
  j.erase(std::string(kTypeMember));
  return FromJson<T>(j);
}

// Parses a JSON object into a response map; nlohmann's parse error on bad text and
// JsonTypeError when the text is valid JSON but not an object.
ResponseMap DeserializeToDictionary(std::string_view jsonStr);

}  // namespace Serialization

namespace Ecryption {
// MD5 of the text's UTF-8 bytes as 32 upper-case hexadecimal digits.
std::string MD5(std::string_view _str);
}  // namespace Ecryption

namespace UI {
// The node's laid-out rect; zero when the node has no rect transform.
float GetWidth(const engine::Node* _UI);
float GetHeight(const engine::Node* _UI);
engine::Rect GetSize(const engine::Node* _UI);
// Set the explicit size (the size beyond the anchors' span); add a rect transform when missing.
void SetWidth(engine::Node* _UI, float _width);
void SetHeight(engine::Node* _UI, float _height);
void SetSize(engine::Node* _UI, engine::Vec2 _size);
// The node's alpha group (added when missing) with its alpha set.
engine::CanvasGroup* SetAlpha(engine::Node* _UI, float alpha);
// The node's own canvas (added when missing), sorting by itself at `_order`.
engine::Canvas* SetOrder(engine::Node* _UI, int _order);
// True when the touch being held (or released this frame) did not start on UI.
bool IsTouchNotOnUI();
// A colour from 0..255 components.
constexpr engine::Color NewColor(float r, float g, float b, float a) {
  return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}
}  // namespace UI

namespace Native {
// Opens the platform's in-app review; a native error reaches the caller.
void AndroidReview();
// The same as AndroidReview (the id is for other platforms).
void GotoComment(std::string_view appId);
// Nothing to do on this platform.
void RequestAppTracking();
}  // namespace Native

// --- template definitions ----------------------------------------------------------------
template <class T>
bool TryReadNumber(const ResponseMap& map, std::string_view key, T& out) {
  static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
  auto it = map.find(std::string(key));
  if (it == map.end()) return false;
  const engine::Json* j = it->second.AsJson();
  if (!j || !j->is_number()) return false;
  if constexpr (std::is_integral_v<T>) {
    if (j->is_number_float()) return false;
    if (j->is_number_unsigned()) {
      auto v = j->template get<uint64_t>();
      if (!std::in_range<T>(v)) return false;
      out = static_cast<T>(v);
    } else {
      auto v = j->template get<int64_t>();
      if (!std::in_range<T>(v)) return false;
      out = static_cast<T>(v);
    }
  } else {
    auto v = j->template get<double>();
    if (v > static_cast<double>(std::numeric_limits<T>::max()) ||
        v < -static_cast<double>(std::numeric_limits<T>::max()))
      return false;
    out = static_cast<T>(v);
  }
  return true;
}

}  // namespace GameUtility
