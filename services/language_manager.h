// services/language_manager.h: the player's language, its text table and its images.
//
//   label->SetText(GI::Language().GetText("loading_hint"));
//
// Rules:
// - The language is chosen once, on the first Instance(): the device's language when it is one
//   of LanguageConfig's languages, else the first of them (English). It never changes during a
//   run; Reload() chooses again (tests, a restarted engine).
// - The tables are resources "Languages/<L>/<L>" (a JSON object of key to text, written by the
//   asset generator from assets/languages/<L>.json), the images the atlas of the same path.
// - GetText of a missing key, or with no table loaded (missing or not a JSON object of texts:
//   "not found curtent language config" is logged), answers empty text.
// - Language_Text, Language_RichText and Language_Image fill their label or image once, when they
//   are created; a key without a text or sprite logs a warning and leaves the target as built.
// - Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/behaviour.h"
#include "engine/device.h"
#include "engine/object.h"

namespace engine {
class Text;
class UiImage;
}  // namespace engine

namespace Lumo {

class LanguageConfig {
 public:
  static LanguageConfig& Instance();
  // English first: it is the fallback.
  const std::vector<engine::SystemLanguage>& GetLanguageConfig() const { return languages; }
  std::vector<engine::SystemLanguage> languages{engine::SystemLanguage::English,
                                                engine::SystemLanguage::ChineseSimplified};
};

class ILanguageManager {
 public:
  virtual ~ILanguageManager() = default;
  virtual engine::SystemLanguage CurLanguage() const = 0;
  virtual std::string GetText(std::string_view _key) const = 0;
};

class LanguageManager : public ILanguageManager {
 public:
  static LanguageManager& Instance();
  // The language the device asks for, as the service would choose it.
  static engine::SystemLanguage ChooseLanguage(engine::SystemLanguage device,
                                               const std::vector<engine::SystemLanguage>& list);
  // "Languages/English/English" for English.
  static std::string ResourcePath(engine::SystemLanguage language);

  engine::SystemLanguage CurLanguage() const override { return curLanguage_; }
  std::string GetText(std::string_view _key) const override;
  bool hasTable() const { return hasTable_; }

  // Chooses the language and reads its table and atlas again.
  void Reload();

 private:
  LanguageManager() { Reload(); }
  engine::SystemLanguage curLanguage_ = engine::SystemLanguage::English;
  std::unordered_map<std::string, std::string> dict;
  bool hasTable_ = false;
};

class Language_Text : public engine::Behaviour {
 public:
  std::string key;
  void Awake() override;
  void Reflect(engine::Fields& f) override;

 protected:
  engine::Ref<engine::Text> text;
};

class Language_RichText : public Language_Text {};

class Language_Image : public engine::Behaviour {
 public:
  std::string key;
  bool isSetNativeSize = true;
  void Awake() override;
  void Reflect(engine::Fields& f) override;

 private:
  engine::Ref<engine::UiImage> image;
};

}  // namespace Lumo
