#include "engine/prefs.h"

#include "engine/json.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "runtime/core/engine.h"
#include "runtime/core/prefs_store.h"

namespace rt {

// File format: {"key": {"int": 3}} / {"float": 0.5} / {"string": "x"}, one member per key.
PrefsStore& PrefsStore::Get() {
  static PrefsStore store;
  return store;
}

std::string PrefsStore::FilePath() const {
  return engine::Paths::persistentDataPath() + "/prefs.json";
}

void PrefsStore::Reset() {
  loaded_ = false;
  pending_ = false;
  warnedEarly_ = false;
  held_ = false;
  values_ = engine::Json::object();
}

bool PrefsStore::EngineRunning() {
  if (Engine::Exists()) return true;
  // Before the engine starts there is no data folder chosen yet: reading or writing now would
  // reach the default folder of whoever runs this (a test, a tool) and not the game's.
  if (!warnedEarly_) engine::Log::Error("Prefs: used before the engine started; nothing is stored");
  warnedEarly_ = true;
  return false;
}

void PrefsStore::EnsureLoaded() {
  if (loaded_ || !EngineRunning()) return;
  loaded_ = true;
  values_ = engine::Json::object();
  engine::files::SaveObject file = engine::files::LoadSaveObject(FilePath());
  held_ = file.state == engine::files::SaveObjectState::Held;
  const engine::Json& parsed = file.root;
  for (auto& [key, v] : parsed.items()) {
    // Keep only well-formed entries; a stray one must not break the others.
    if (v.is_object() && v.size() == 1 &&
        ((v.contains("int") && v["int"].is_number_integer()) ||
         (v.contains("float") && v["float"].is_number()) ||
         (v.contains("string") && v["string"].is_string())))
      values_[key] = v;
  }
}

const engine::Json* PrefsStore::Find(std::string_view key, const char* type) {
  EnsureLoaded();
  auto it = values_.find(key);
  if (it == values_.end()) return nullptr;
  auto v = it->find(type);
  return v == it->end() ? nullptr : &*v;
}

void PrefsStore::Set(std::string_view key, const char* type, engine::Json value) {
  EnsureLoaded();
  if (!loaded_) return;
  engine::Json entry = engine::Json::object();
  entry[type] = std::move(value);
  auto it = values_.find(key);
  if (it != values_.end() && *it == entry) return;  // unchanged: no write
  values_[std::string(key)] = std::move(entry);
  pending_ = true;
}

void PrefsStore::Erase(std::string_view key) {
  EnsureLoaded();
  if (!loaded_) return;
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  pending_ = true;
}

void PrefsStore::Clear() {
  EnsureLoaded();
  if (!loaded_) return;
  values_ = engine::Json::object();
  pending_ = true;
}

bool PrefsStore::Has(std::string_view key) {
  EnsureLoaded();
  return values_.contains(key);
}

void PrefsStore::Write() {
  // Loaded first, so an early save (a quit during the loading screen) writes back what is on
  // disk, never an empty store over it; a file that could not be read is never written over.
  EnsureLoaded();
  if (held_ || !loaded_) return;
  // A write that fails (a full disk) is tried again at the next change or save, not at every
  // frame.
  pending_ = false;
  engine::files::WriteAtomicLater(FilePath(), values_.dump(1));
}

void PrefsStore::Save() {
  Write();
  if (loaded_ && !held_) engine::files::FinishWrites();
}

void PrefsStore::Flush() {
  if (pending_) Write();
}

}  // namespace rt

namespace engine {

using rt::PrefsStore;

int Prefs::GetInt(std::string_view key, int fallback) {
  const Json* v = PrefsStore::Get().Find(key, "int");
  return v ? v->get<int>() : fallback;
}
float Prefs::GetFloat(std::string_view key, float fallback) {
  const Json* v = PrefsStore::Get().Find(key, "float");
  return v ? v->get<float>() : fallback;
}
std::string Prefs::GetString(std::string_view key, std::string_view fallback) {
  const Json* v = PrefsStore::Get().Find(key, "string");
  return v ? v->get<std::string>() : std::string(fallback);
}
void Prefs::SetInt(std::string_view key, int value) { PrefsStore::Get().Set(key, "int", value); }
void Prefs::SetFloat(std::string_view key, float value) {
  PrefsStore::Get().Set(key, "float", value);
}
void Prefs::SetString(std::string_view key, std::string_view value) {
  PrefsStore::Get().Set(key, "string", std::string(value));
}
bool Prefs::HasKey(std::string_view key) { return PrefsStore::Get().Has(key); }
void Prefs::DeleteKey(std::string_view key) { PrefsStore::Get().Erase(key); }
void Prefs::DeleteAll() { PrefsStore::Get().Clear(); }
void Prefs::Save() { PrefsStore::Get().Save(); }

}  // namespace engine
