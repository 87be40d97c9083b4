#include "rewards/save_file.h"

#include <cstdio>
#include <limits>

#include "engine/log.h"
#include "engine/paths.h"

namespace save_file {

ReadResult ReadObject(const std::string& path) {
  ReadResult out;
  if (!engine::files::Exists(path)) return out;
  std::optional<std::string> text = engine::files::ReadAll(path);
  if (text) {
    engine::Json parsed = engine::Json::parse(*text, nullptr, false);
    if (!parsed.is_discarded() && parsed.is_object()) {
      out.state = ReadState::Loaded;
      out.root = std::move(parsed);
      return out;
    }
  }
  out.state = ReadState::Corrupt;
  std::string aside = path + ".corrupt";
  std::remove(aside.c_str());
  bool moved = std::rename(path.c_str(), aside.c_str()) == 0;
  engine::Log::Error("save file " + path + " could not be read; " +
                     (moved ? "moved aside to " + aside : std::string("it could not be moved")) +
                     ", starting from the defaults");
  return out;
}

bool WriteObject(const std::string& path, const engine::Json& root) {
  return engine::files::WriteAtomic(path, root.dump());
}

namespace {
const engine::Json* Member(const engine::Json& obj, const char* name) {
  auto it = obj.find(name);
  return it == obj.end() ? nullptr : &*it;
}
bool IsInt(const engine::Json& j) {
  if (j.is_number_unsigned()) return j.get<uint64_t>() <= uint64_t(std::numeric_limits<int>::max());
  if (!j.is_number_integer()) return false;
  int64_t v = j.get<int64_t>();
  return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}
template <class T, class Check>
void ReadArray(const engine::Json& obj, const char* name, std::vector<T>& value, size_t minLength,
               Check ok) {
  const engine::Json* j = Member(obj, name);
  if (!j || !j->is_array()) return;
  for (const auto& e : *j)
    if (!ok(e)) return;
  std::vector<T> stored;
  stored.reserve(j->size());
  for (const auto& e : *j) stored.push_back(e.template get<T>());
  for (size_t i = stored.size(); i < minLength && i < value.size(); ++i) stored.push_back(value[i]);
  value = std::move(stored);
}
}  // namespace

void Read(const engine::Json& obj, const char* name, bool& value) {
  if (const engine::Json* j = Member(obj, name); j && j->is_boolean()) value = j->get<bool>();
}
void Read(const engine::Json& obj, const char* name, int& value) {
  if (const engine::Json* j = Member(obj, name); j && IsInt(*j)) value = j->get<int>();
}
void Read(const engine::Json& obj, const char* name, double& value) {
  if (const engine::Json* j = Member(obj, name); j && j->is_number()) value = j->get<double>();
}
void Read(const engine::Json& obj, const char* name, std::string& value) {
  if (const engine::Json* j = Member(obj, name); j && j->is_string()) value = j->get<std::string>();
}
void Read(const engine::Json& obj, const char* name, std::vector<int>& value, size_t minLength) {
  ReadArray(obj, name, value, minLength, IsInt);
}
void Read(const engine::Json& obj, const char* name, std::vector<bool>& value, size_t minLength) {
  ReadArray(obj, name, value, minLength, [](const engine::Json& e) { return e.is_boolean(); });
}
void Read(const engine::Json& obj, const char* name, std::vector<std::string>& value,
          size_t minLength) {
  ReadArray(obj, name, value, minLength, [](const engine::Json& e) { return e.is_string(); });
}

}  // namespace save_file
