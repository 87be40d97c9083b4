/*
 * Picks a language, loads its text table and sprite atlas, and fills labels and images from them.
 * The LanguageManager constructor runs Reload, so the first Instance() call does the loading. The
 * behaviours pull their text or sprite once in Awake, so a later Reload does not change those
 * already awake.
 */
#include "services/language_manager.h"

#include <algorithm>

#include "engine/fields.h"
#include "engine/json.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/registry.h"
#include "engine/ui_graphics.h"
#include "services/config_manager.h"
#include "services/game_utility.h"
#include "services/sprite_manager.h"

ENGINE_REGISTER_BEHAVIOUR(Lumo::Language_Text, "Language_Text");
ENGINE_REGISTER_BEHAVIOUR(Lumo::Language_RichText, "Language_RichText");
ENGINE_REGISTER_BEHAVIOUR(Lumo::Language_Image, "Language_Image");

namespace Lumo {

LanguageConfig& LanguageConfig::Instance() {
  static LanguageConfig instance;
  return instance;
}

LanguageManager& LanguageManager::Instance() {
  static LanguageManager instance;
  return instance;
}

// With the list English, ChineseSimplified, a French device gets English and a ChineseSimplified
// one keeps its own. An empty list also gives English.
engine::SystemLanguage LanguageManager::ChooseLanguage(
    engine::SystemLanguage device, const std::vector<engine::SystemLanguage>& list) {
  if (std::find(list.begin(), list.end(), device) != list.end()) return device;
  return list.empty() ? engine::SystemLanguage::English : list.front();
}

std::string LanguageManager::ResourcePath(engine::SystemLanguage language) {
  std::string name = engine::ToString(language);
  return "Languages/" + name + "/" + name;
}

// The first run happens while the static in Instance() is still being built, so nothing called
// from here may call LanguageManager::Instance().
void LanguageManager::Reload() {
  curLanguage_ = ChooseLanguage(engine::Device::systemLanguage(),
                                LanguageConfig::Instance().GetLanguageConfig());
  engine::Log::Info("CurLanguage:" + engine::ToString(curLanguage_));
  // Cleared before reading, so a failed load leaves an empty table and not the former language's
  // texts.
  dict.clear();
  hasTable_ = false;
  const std::string path = ResourcePath(curLanguage_);
  std::string text = ConfigManager::Instance().ReadJsonFile(path);
  // The false argument turns parse exceptions off; malformed text gives a value that is not an
  // object and fails the check below.
  engine::Json j = text.empty() ? engine::Json() : engine::Json::parse(text, nullptr, false);
  // One value that is not a string rejects the whole table. An empty object passes and counts as a
  // loaded table without texts.
  bool ok = j.is_object() &&
            std::all_of(j.begin(), j.end(), [](const engine::Json& v) { return v.is_string(); });
  if (!ok) {
    engine::Log::Warning("not found curtent language config");
  } else {
    for (auto& [k, v] : j.items()) dict[k] = v.get<std::string>();
    hasTable_ = true;
  }
  // Runs even when the table was rejected, as the images do not depend on the texts.
  SpriteManager::Instance().LoadResourceAtlas(path);
}

std::string LanguageManager::GetText(std::string_view _key) const {
  auto it = dict.find(std::string(_key));
  return it == dict.end() ? std::string() : it->second;
}

void Language_Text::Reflect(engine::Fields& f) { f("key", key); }

void Language_Text::Awake() {
  text = node()->GetBehaviour<engine::Text>();
  if (!text) return;
  std::string value = LanguageManager::Instance().GetText(key);
  // GetText answers empty for a missing key, so a key stored with empty text takes this path too.
  if (value.empty()) {
    engine::Log::Warning("not found language config key:" + key);
    return;
  }
  text->SetText(std::move(value));
}

void Language_Image::Reflect(engine::Fields& f) {
  f("key", key);
  f("isSetNativeSize", isSetNativeSize);
}

void Language_Image::Awake() {
  image = node()->GetBehaviour<engine::UiImage>();
  if (!image) return;
  engine::SpritePtr sprite = SpriteManager::Instance().GetSprite(key);
  if (!sprite) {
    engine::Log::Warning("not found cur image :" + key);
    return;
  }
  image->SetSprite(sprite);
  // Reached only with a sprite set, so a missing one leaves the node's size alone as well.
  if (isSetNativeSize) GameUtility::UI::SetSize(node(), image->PreferredSize());
}

}  // namespace Lumo
