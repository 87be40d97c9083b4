// engine/json.h: the JSON package (nlohmann/json) and conversions for the engine's value types.
// `Json` keeps member order as written (ordered_json), which save files and templates rely on.
#pragma once

#include <nlohmann/json.hpp>

#include "engine/math.h"

namespace engine {

using Json = nlohmann::ordered_json;

// Vectors and colours are arrays: [x, y], [x, y, z], [r, g, b, a], quaternions [x, y, z, w].
inline void to_json(Json& j, const Vec2& v) { j = Json::array({v.x, v.y}); }
inline void to_json(Json& j, const Vec3& v) { j = Json::array({v.x, v.y, v.z}); }
inline void to_json(Json& j, const Quat& q) { j = Json::array({q.x, q.y, q.z, q.w}); }
inline void to_json(Json& j, const Color& c) { j = Json::array({c.r, c.g, c.b, c.a}); }
inline void to_json(Json& j, const Rect& r) { j = Json::array({r.x, r.y, r.width, r.height}); }

namespace detail {
// A number as a float; the fallback for anything else, and for numbers no float can hold.
inline float ToFloat(const Json& j, float fallback) {
  if (!j.is_number()) return fallback;
  double d = j.get<double>();
  return d >= -3.4e38 && d <= 3.4e38 ? static_cast<float>(d) : fallback;
}
inline float JsonFloat(const Json& j, size_t i, float fallback) {
  return j.is_array() && i < j.size() ? ToFloat(j[i], fallback) : fallback;
}
}  // namespace detail
inline void from_json(const Json& j, Vec2& v) {
  v = {detail::JsonFloat(j, 0, 0), detail::JsonFloat(j, 1, 0)};
}
inline void from_json(const Json& j, Vec3& v) {
  v = {detail::JsonFloat(j, 0, 0), detail::JsonFloat(j, 1, 0), detail::JsonFloat(j, 2, 0)};
}
inline void from_json(const Json& j, Quat& q) {
  q = {detail::JsonFloat(j, 0, 0), detail::JsonFloat(j, 1, 0), detail::JsonFloat(j, 2, 0),
       detail::JsonFloat(j, 3, 1)};
}
// Colours also read "#RRGGBB" and "#RRGGBBAA".
void from_json(const Json& j, Color& c);
inline void from_json(const Json& j, Rect& r) {
  r = {detail::JsonFloat(j, 0, 0), detail::JsonFloat(j, 1, 0), detail::JsonFloat(j, 2, 0),
       detail::JsonFloat(j, 3, 0)};
}

}  // namespace engine
