/*
 * Loads and stores JSON save objects, and copies single members out of them into variables that
 * already hold their defaults. ReadObject also settles whether a path may be written later: it
 * records the paths it could not read, and WriteObject consults that set. The member readers share
 * one pattern: find the member, check its type, then assign, so a rejected value leaves its target
 * as it was.
 */
#include "rewards/save_file.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <type_traits>

#include "engine/log.h"
#include "engine/paths.h"

namespace save_file {

namespace {
// Files found unreadable this run: they are never written over.
std::set<std::string>& HeldFiles() {
  static std::set<std::string> held;
  return held;
}
}  // namespace

ReadResult ReadObject(const std::string& path) {
  ReadResult out;
  engine::files::SaveObject file = engine::files::LoadSaveObject(path);
  // Each read decides afresh: a path held earlier becomes writable again unless this read holds it
  // too.
  HeldFiles().erase(path);
  switch (file.state) {
    case engine::files::SaveObjectState::Missing:
      break;
    case engine::files::SaveObjectState::Loaded:
      out.state = ReadState::Loaded;
      out.root = std::move(file.root);
      break;
    case engine::files::SaveObjectState::SetAside:
      out.state = ReadState::Corrupt;
      break;
    case engine::files::SaveObjectState::Held:
      out.state = ReadState::Unreadable;
      HeldFiles().insert(path);
      break;
  }
  return out;
}

bool WriteObject(const std::string& path, const engine::Json& root) {
  if (HeldFiles().count(path)) return false;  // reported once, when it was read
  return engine::files::WriteAtomic(path, root.dump());
}

namespace {
// Null means the member is absent, which the readers pass over without a warning. A member that
// holds a JSON null is found and fails the type check instead.
const engine::Json* Member(const engine::Json& obj, const char* name) {
  auto it = obj.find(name);
  return it == obj.end() ? nullptr : &*it;
}
void KeptDefault(const char* name, const char* kind) {
  engine::Log::Warning(std::string("save file: member \"") + name + "\" is not " + kind +
                       "; it keeps its default");
}
// A whole number, also when it was written as a float (5.0).
std::optional<double> WholeNumber(const engine::Json& j) {
  // Unsigned values are fetched as such, since one above the int64_t maximum would not fit the
  // signed type.
  if (j.is_number_integer())
    return j.is_number_unsigned() ? double(j.get<uint64_t>()) : double(j.get<int64_t>());
  if (!j.is_number_float()) return std::nullopt;
  double d = j.get<double>();
  if (!std::isfinite(d) || d != std::trunc(d)) return std::nullopt;
  return d;
}
bool IsInt(const engine::Json& j) {
  std::optional<double> d = WholeNumber(j);
  // The range is compared in double, before any narrowing: 2147483648 is refused here because an
  // int cannot hold it.
  return d && *d >= std::numeric_limits<int>::min() && *d <= std::numeric_limits<int>::max();
}
// Call this only after IsInt accepted the element: the optional is dereferenced unchecked and the
// value must fit an int.
int AsInt(const engine::Json& j) { return static_cast<int>(*WholeNumber(j)); }

template <class T>
T Element(const engine::Json& e) {
  if constexpr (std::is_same_v<T, int>)
    return AsInt(e);
  else
    return e.template get<T>();
}
template <class T, class Check>
void ReadArray(const engine::Json& obj, const char* name, std::vector<T>& value, size_t minLength,
               Check ok, const char* kind) {
  const engine::Json* j = Member(obj, name);
  if (!j) return;
  bool readable = j->is_array();
  // The elements are checked before one is copied, so a single bad entry keeps the entire default.
  if (readable)
    for (const auto& e : *j) readable = readable && ok(e);
  if (!readable) return KeptDefault(name, kind);
  std::vector<T> stored;
  stored.reserve(j->size());
  for (const auto& e : *j) stored.push_back(Element<T>(e));
  // Fills from the default's tail: with default {1, 2, 3, 4}, stored {9} and minLength 3 the
  // result is {9, 2, 3}. A longer stored array is not cut, and a default shorter than minLength
  // adds only what it has.
  for (size_t i = stored.size(); i < minLength && i < value.size(); ++i) stored.push_back(value[i]);
  value = std::move(stored);
}
}  // namespace

void Read(const engine::Json& obj, const char* name, bool& value) {
  const engine::Json* j = Member(obj, name);
  if (!j) return;
  if (!j->is_boolean()) return KeptDefault(name, "true or false");
  value = j->get<bool>();
}
void Read(const engine::Json& obj, const char* name, int& value) {
  const engine::Json* j = Member(obj, name);
  if (!j) return;
  if (!IsInt(*j)) return KeptDefault(name, "a whole number in range");
  value = AsInt(*j);
}
void ReadClamped(const engine::Json& obj, const char* name, int& value, int lo, int hi) {
  const engine::Json* j = Member(obj, name);
  if (!j) return;
  std::optional<double> d = WholeNumber(*j);
  if (!d) return KeptDefault(name, "a whole number");
  // The clamp happens in double, before the cast, so 1e12 with lo 0 and hi 100 gives 100. lo must
  // not exceed hi, as std::clamp requires.
  value = static_cast<int>(std::clamp(*d, double(lo), double(hi)));
}
void Read(const engine::Json& obj, const char* name, double& value) {
  const engine::Json* j = Member(obj, name);
  if (!j) return;
  if (!j->is_number()) return KeptDefault(name, "a number");
  value = j->get<double>();
}
void Read(const engine::Json& obj, const char* name, std::string& value) {
  const engine::Json* j = Member(obj, name);
  if (!j) return;
  if (!j->is_string()) return KeptDefault(name, "a text");
  value = j->get<std::string>();
}
void Read(const engine::Json& obj, const char* name, std::vector<int>& value, size_t minLength) {
  ReadArray(obj, name, value, minLength, IsInt, "a list of whole numbers");
}
void Read(const engine::Json& obj, const char* name, std::vector<bool>& value, size_t minLength) {
  ReadArray(
      obj, name, value, minLength, [](const engine::Json& e) { return e.is_boolean(); },
      "a list of true or false");
}
void Read(const engine::Json& obj, const char* name, std::vector<std::string>& value,
          size_t minLength) {
  ReadArray(
      obj, name, value, minLength, [](const engine::Json& e) { return e.is_string(); },
      "a list of texts");
}

}  // namespace save_file
