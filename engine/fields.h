// engine/fields.h: the fields of a behaviour in a template, read and written through one list.
//
//   void Reflect(engine::Fields& f) override {
//     f("speed", speed_);            // numbers, bools, strings, Vec2/Vec3/Quat/Color, enums
//     f("target", target_);          // Ref<Node> or Ref<SomeBehaviour>: {"ref":
//     "path/in/template"} f("items", items_);            // std::vector of any of these
//   }
//
// Rules:
// - Reading: a missing member keeps the current value; a member of the wrong type keeps it too
//   and logs a warning naming the field. References are paths relative to the template's root
//   ("" is the root itself); `{"ref": "a/b", "type": "Image"}` picks a behaviour by type name.
//   In a scene file a path starting with "/" names a node from the scene's roots
//   ("/EffectGroup", "/Canvas/UICamera"), so components may reference other roots.
// - Writing: every listed field is written; references as paths relative to the same root.
#pragma once

#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/json.h"
#include "engine/object.h"

namespace engine {

class Node;
class Behaviour;

class Fields {
 public:
  // Reading from `data` (a JSON object) or writing into it; `root` resolves reference paths.
  Fields(Json& data, bool reading, Node* root, std::string owner);

  bool reading() const { return reading_; }
  // The roots of the scene being built, for "/Root/child" references (null outside scenes).
  void SetSceneRoots(const std::vector<Node*>* roots) { sceneRoots_ = roots; }
  const Json& data() const { return data_; }

  template <class T>
  void operator()(std::string_view name, T& value) {
    if (reading_) {
      auto it = data_.find(name);
      if (it == data_.end()) return;
      Read(*it, value, name);
    } else {
      Write(data_[std::string(name)], value);
    }
  }

 private:
  template <class T>
  struct IsRef : std::false_type {};
  template <class T>
  struct IsRef<Ref<T>> : std::true_type {};
  template <class T>
  struct IsVector : std::false_type {};
  template <class T>
  struct IsVector<std::vector<T>> : std::true_type {};

  template <class T>
  void Read(const Json& j, T& value, std::string_view name) {
    if constexpr (IsRef<T>::value) {
      using Target = std::remove_pointer_t<decltype(value.get())>;
      if (j.is_null()) {
        value = nullptr;
        return;
      }
      if constexpr (std::is_same_v<Target, Node>) {
        value = ResolveNode(j, name);
      } else {
        static_assert(std::is_base_of_v<Behaviour, Target>, "Ref fields hold nodes or behaviours");
        value = ResolveBehaviour<Target>(j, name);
      }
    } else if constexpr (IsVector<T>::value) {
      if (!j.is_array()) return Mismatch(name);
      T out;
      out.resize(j.size());
      for (size_t i = 0; i < j.size(); ++i) Read(j[i], out[i], name);
      value = std::move(out);
    } else if constexpr (std::is_enum_v<T>) {
      if (!j.is_number_integer()) return Mismatch(name);
      value = static_cast<T>(j.get<int>());
    } else if constexpr (std::is_same_v<T, bool>) {
      if (!j.is_boolean() && !j.is_number_integer()) return Mismatch(name);
      value = j.is_boolean() ? j.get<bool>() : j.get<int>() != 0;
    } else if constexpr (std::is_arithmetic_v<T>) {
      if (!j.is_number()) return Mismatch(name);
      if (j.is_number_float()) {
        // Only values the field's type can hold: converting any other is undefined.
        double d = j.get<double>();
        if (!(d >= double(std::numeric_limits<T>::lowest()) &&
              d <= double(std::numeric_limits<T>::max())))
          return Mismatch(name);
        value = static_cast<T>(d);
      } else if constexpr (std::is_integral_v<T>) {
        if (j.is_number_unsigned() ? j.get<uint64_t>() > uint64_t(std::numeric_limits<T>::max())
                                   : !std::in_range<T>(j.get<int64_t>()))
          return Mismatch(name);
        value = j.is_number_unsigned() ? static_cast<T>(j.get<uint64_t>())
                                       : static_cast<T>(j.get<int64_t>());
      } else {
        value = j.get<T>();
      }
    } else if constexpr (std::is_same_v<T, std::string>) {
      if (!j.is_string()) return Mismatch(name);
      value = j.get<std::string>();
    } else {
      if (!j.is_array() && !j.is_string()) return Mismatch(name);
      value = j.get<T>();
    }
  }

  template <class T>
  void Write(Json& j, const T& value) {
    if constexpr (IsRef<T>::value) {
      j = value ? Json{{"ref", PathOf(value.get())}} : Json(nullptr);
    } else if constexpr (IsVector<T>::value) {
      j = Json::array();
      for (const auto& v : value) {
        Json e;
        Write(e, v);
        j.push_back(std::move(e));
      }
    } else if constexpr (std::is_enum_v<T>) {
      j = static_cast<int>(value);
    } else {
      j = value;
    }
  }

  template <class T>
  Ref<T> ResolveBehaviour(const Json& j, std::string_view name) {
    Node* n = ResolveNode(j, name);
    if (!n) return nullptr;
    T* b = FindBehaviour<T>(n, j);
    if (!b) MissingBehaviour(j, name);
    return b;
  }
  template <class T>
  T* FindBehaviour(Node* n, const Json& j);

  Node* ResolveNode(const Json& j, std::string_view name);
  Behaviour* FindNamedBehaviour(Node* n, const Json& j);  // by "type", null when no "type"
  std::string PathOf(const Node* n) const;
  std::string PathOf(const Behaviour* b) const;
  void Mismatch(std::string_view name);
  void MissingBehaviour(const Json& j, std::string_view name);

  Json& data_;
  bool reading_;
  Node* root_;
  std::string owner_;
  const std::vector<Node*>* sceneRoots_ = nullptr;
};

}  // namespace engine

#include "engine/node.h"

template <class T>
T* engine::Fields::FindBehaviour(Node* n, const Json& j) {
  if (Behaviour* named = FindNamedBehaviour(n, j)) return dynamic_cast<T*>(named);
  return n->GetBehaviour<T>();
}
