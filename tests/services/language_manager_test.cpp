/*
 * Checks how a device language is matched against the supported ones, and how the language manager
 * then loads that language's table, answers keys and fills label nodes. The fixture sets locale
 * variables and writes JSON tables into the test's own assets folder, and StartIn reloads the
 * singleton so that it picks both up. A table therefore has to be written before StartIn runs.
 * Environment and singleton outlive a test, so TearDown puts back the first and reloads the
 * second.
 */
#include "services/language_manager.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/node.h"
#include "engine/ui_graphics.h"
#include "services/sprite_manager.h"
#include "tests/support/engine_fixture.h"

using engine::SystemLanguage;
using Lumo::LanguageManager;
using tessaro::test::LogCapture;
using tessaro::test::WriteResource;

namespace {

TEST(LanguageChoice, DeviceLanguageWhenSupportedElseTheFirst) {
  // English is first in this list, so it is also the answer for French and ChineseTraditional,
  // which the list lacks.
  const std::vector<SystemLanguage> both{SystemLanguage::English,
                                         SystemLanguage::ChineseSimplified};
  struct Case {
    SystemLanguage device;
    std::vector<SystemLanguage> list;
    SystemLanguage chosen;
  };
  // The last two rows tell the fallback from a fixed default: French with a list holding just
  // ChineseSimplified gives ChineseSimplified, while an empty list has no first entry and gives
  // English.
  for (const Case& c : std::vector<Case>{
           {SystemLanguage::ChineseSimplified, both, SystemLanguage::ChineseSimplified},
           {SystemLanguage::English, both, SystemLanguage::English},
           {SystemLanguage::French, both, SystemLanguage::English},
           {SystemLanguage::ChineseTraditional, both, SystemLanguage::English},
           {SystemLanguage::French,
            {SystemLanguage::ChineseSimplified},
            SystemLanguage::ChineseSimplified},
           {SystemLanguage::French, {}, SystemLanguage::English},
       }) {
    SCOPED_TRACE(engine::ToString(c.device));
    EXPECT_EQ(LanguageManager::ChooseLanguage(c.device, c.list), c.chosen);
  }
  EXPECT_EQ(LanguageManager::ResourcePath(SystemLanguage::English), "Languages/English/English");
}

// Language tables of a small resources tree, the device language from LANG.
class LanguageTest : public tessaro::test::OwnDataTreeTest {
 protected:
  void SetUp() override {
    // Saved before anything changes them. LC_ALL and LC_MESSAGES outrank LANG in the usual locale
    // lookup, so a value left in either could hide the one StartIn sets.
    saved_ = Env("LANG");
    savedAll_ = Env("LC_ALL");
    savedMessages_ = Env("LC_MESSAGES");
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    EngineTest::SetUp();
    Lumo::SpriteManager::Instance().Clear();
  }
  void TearDown() override {
    Lumo::SpriteManager::Instance().Clear();
    EngineTest::TearDown();
    // The variables go back before the Reload below, so that it does not run under this test's
    // locale.
    Restore("LANG", saved_);
    Restore("LC_ALL", savedAll_);
    Restore("LC_MESSAGES", savedMessages_);
    LanguageManager::Instance().Reload();  // the next test's engine sees its own tables
  }
  void WriteTable(const std::string& language, const std::string& json) {
    WriteResource(engine().options().assetsDir, "Languages/" + language + "/" + language + ".json",
                  json);
  }
  LanguageManager& StartIn(const char* lang) {
    ::setenv("LANG", lang, 1);
    LanguageManager::Instance().Reload();
    return LanguageManager::Instance();
  }
  // Copies the value, because a later setenv may invalidate the pointer getenv returned. An unset
  // variable stays distinct from an empty one, and Restore needs that to choose between setenv and
  // unsetenv.
  static std::optional<std::string> Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  }
  static void Restore(const char* name, const std::optional<std::string>& v) {
    if (v)
      ::setenv(name, v->c_str(), 1);
    else
      ::unsetenv(name);
  }
  std::optional<std::string> saved_, savedAll_, savedMessages_;
};

TEST_F(LanguageTest, TheLocaleChoosesTheTableAndMissingKeysAnswerEmpty) {
  WriteTable("English", R"({"hint":"Loading…"})");
  WriteTable("ChineseSimplified", R"({"hint":"加载中…"})");
  struct Case {
    const char* lang;
    SystemLanguage chosen;
    const char* hint;
  };
  // French and the plain C locale have no table here and both end at English.
  for (const Case& c : {Case{"zh_CN.UTF-8", SystemLanguage::ChineseSimplified, "加载中…"},
                        Case{"en_US.UTF-8", SystemLanguage::English, "Loading…"},
                        Case{"fr_FR.UTF-8", SystemLanguage::English, "Loading…"},
                        Case{"C", SystemLanguage::English, "Loading…"}}) {
    SCOPED_TRACE(c.lang);
    LanguageManager& lan = StartIn(c.lang);
    EXPECT_EQ(lan.CurLanguage(), c.chosen);
    EXPECT_EQ(lan.GetText("hint"), c.hint);
    EXPECT_EQ(lan.GetText("nothing"), "");
  }
}

TEST_F(LanguageTest, AnUnreadableTableKeepsNoTable) {
  // Cut-off JSON, an array at the root, and a number where a text belongs. The third is valid
  // JSON, yet it too leaves the manager without a table.
  for (const char* bad : {R"({"hint": )", R"(["hint"])", R"({"hint": 3})"}) {
    SCOPED_TRACE(bad);
    WriteTable("English", bad);
    LogCapture log;
    LanguageManager& lan = StartIn("en_US.UTF-8");
    EXPECT_FALSE(lan.hasTable());
    EXPECT_EQ(lan.GetText("hint"), "");
    EXPECT_TRUE(log.Contains("not found curtent language config"));
  }
}

TEST_F(LanguageTest, LabelsTakeTheirTextOnceAndKeepTheirOwnForMissingKeys) {
  WriteTable("English", R"({"hint":"Loading…"})");
  StartIn("en_US.UTF-8");
  WriteResource(engine().options().assetsDir, "Labels.json", R"({"name":"Labels","children":[
    {"name":"known","components":[{"type":"Text","text":"built"},
                                  {"type":"Language_Text","key":"hint"}]},
    {"name":"unknown","components":[{"type":"Text","text":"built"},
                                    {"type":"Language_RichText","key":"nothing"}]}]})");
  // The capture starts before Instantiate because the missing key is reported while the labels are
  // being created.
  LogCapture log;
  engine::Node* root = engine::Instantiate(engine::Resources::Load("Labels"));
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->Find("known")->GetBehaviour<engine::Text>()->text(), "Loading…");
  EXPECT_EQ(root->Find("unknown")->GetBehaviour<engine::Text>()->text(), "built");
  EXPECT_TRUE(log.Contains("not found language config key:nothing"));
}

}  // namespace
