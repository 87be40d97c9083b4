/*
 * Runs the CSV reader in its two forms, untyped rows held as text maps and typed records filled
 * through field bindings, then reads whole tables out of an asset bundle. The parser tests feed
 * literal text and need no fixture, while the bundle tests run on an engine fixture. Everything
 * goes through one ConfigManager instance, and loaded bundles are shared state that has to be
 * emptied around each bundle test. The parsers report bad input by throwing, whereas the bundle
 * reader returns an empty string and logs.
 */
#include "services/config_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/node.h"
#include "framework/routine_manager.h"
#include "framework/scene_controller.h"
#include "framework/uniform_scene.h"
#include "services/assets_manager.h"
#include "tests/support/engine_fixture.h"

using Lumo::ConfigManager;
using Lumo::CsvField;
using Lumo::CsvTableError;
using tessaro::test::LogCapture;
using Row = std::map<std::string, std::string>;

namespace {

enum class Kind { Food = 0, Animal = 1, Travel = 2 };

struct Item {
  int id = 0;
  std::string name;
  float weight = 0;
  bool rare = false;
  Kind kind = Kind::Food;
  std::string tag = "untouched";  // no binding: keeps its value
  static std::string Upper(const std::string& s) {
    std::string out = s;
    // toupper is undefined for negative arguments, which bytes above 127 become where char is
    // signed, hence the inner cast.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
  }
  // The typed tests put kind first in their header although it is bound last here, so cells have
  // to be found by title and not by position.
  static std::vector<CsvField<Item>> CsvFields() {
    return {CsvField<Item>::Of("id", &Item::id),
            CsvField<Item>::Custom("name", "Upper", &Item::name, &Item::Upper),
            CsvField<Item>::Of("weight", &Item::weight), CsvField<Item>::Of("rare", &Item::rare),
            CsvField<Item>::Enum(
                "kind", &Item::kind,
                {{"Food", Kind::Food}, {"Animal", Kind::Animal}, {"Travel", Kind::Travel}})};
  }
};

ConfigManager& config() { return ConfigManager::Instance(); }

TEST(CsvUntyped, RowsKeepTheirCellsAsWrittenAndSurplusCellsWarn) {
  struct Case {
    const char* why;
    std::string text;
    std::vector<Row> rows;
    // Warning-level lines expected for the text. In the first case only "2,c,x" counts: it has
    // three cells under two titles, so x is dropped with one warning, while the blank line and
    // ",b" are skipped silently.
    int warnings;
  };
  const std::vector<Case> cases = {
      {"blank and nameless rows skipped, surplus cell dropped",
       "id,name\n1,a\n\n,b\n2,c,x\n",
       {{{"id", "1"}, {"name", "a"}}, {{"id", "2"}, {"name", "c"}}},
       1},
      {"short row lacks the title", "id,name\n3", {{{"id", "3"}}}, 0},
      {"spaces and quotes are plain characters",
       "id,name\n 4,\"a\"\"b\"\n",
       {{{"id", " 4"}, {"name", "\"a\"\"b\""}}},
       0},
      {"a quoted comma still splits", "id,name\n5,\"x,y\"\n", {{{"id", "5"}, {"name", "\"x"}}}, 1},
      {"CRLF, CR and LF line ends",
       "id,name\r\n6,a\r7,b\n",
       {{{"id", "6"}, {"name", "a"}}, {{"id", "7"}, {"name", "b"}}},
       0},
      {"a byte-order mark stays in the first title",
       "\xEF\xBB\xBFid,name\n8,a\n",
       {{{"\xEF\xBB\xBFid", "8"}, {"name", "a"}}},
       0},
      {"empty cells are kept", "id,name\n9,\n", {{{"id", "9"}, {"name", ""}}}, 0},
      {"header only", "id,name\r\n", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // A new capture for each case keeps one case's warnings out of the next count.
    LogCapture log;
    EXPECT_EQ(config().ParseConfig(c.text), c.rows);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), c.warnings);
  }
  // A repeated title matters here only once a row is stored. ",skipped" has an empty first cell
  // and is passed over before the two id cells can collide, while "1,2" is stored and throws.
  EXPECT_NO_THROW(config().ParseConfig("id,id\n,skipped\n"));
  EXPECT_THROW(config().ParseConfig("id,id\n1,2\n"), CsvTableError);
  EXPECT_THROW(config().ParseConfig(""), CsvTableError);
}

TEST(CsvTyped, CellsConvertByFieldType) {
  // One text covers the accepted spellings: an enumeration by number (2 is Travel) or by name,
  // spaces around a whole number, an exponent (1e2 is 100), and truth values in any of the cases
  // TRUE, false and False. The blank line yields no record, and the last row needs no line end.
  auto items = config().ParseCsvContentByAttribute<Item>(
      "kind,id,name,weight,rare\r\n2,7,apple,0.5,TRUE\r\nAnimal, -3 ,cat,1e2,false\r\n\r\n"
      "Food,0,,0,False");
  // ASSERT rather than EXPECT, because the lines below index into the list and would run past its
  // end if a row were lost.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].id, 7);
  EXPECT_EQ(items[0].name, "APPLE");
  EXPECT_FLOAT_EQ(items[0].weight, 0.5f);
  EXPECT_TRUE(items[0].rare);
  EXPECT_EQ(items[0].kind, Kind::Travel);
  EXPECT_EQ(items[0].tag, "untouched");
  EXPECT_EQ(items[1].id, -3);
  EXPECT_EQ(items[1].kind, Kind::Animal);
  EXPECT_FLOAT_EQ(items[1].weight, 100.f);
  EXPECT_EQ(items[2].name, "") << "a row with an empty first cell is kept here";
  // A header without rows is a valid empty table, even with no line end after it.
  EXPECT_TRUE(config().ParseCsvContentByAttribute<Item>("kind,id,name,weight,rare").empty());
}

TEST(CsvTyped, AnyBadCellOrHeaderStopsTheWholeParse) {
  const std::string header = "kind,id,name,weight,rare\n";
  struct Case {
    const char* why;
    std::string text;
  };
  // The row cases each change one thing in the good row "Food,1,a,1,true", so a throw can be put
  // down to that change. 99999999999 is beyond the 2147483647 a 32-bit int holds. A short row,
  // which the untyped parser accepts, is an error here.
  for (const Case& c : std::vector<Case>{
           {"fraction in a whole number", header + "Food,1.5,a,1,true"},
           {"letters in a whole number", header + "Food,12a,a,1,true"},
           {"whole number out of range", header + "Food,99999999999,a,1,true"},
           {"not a decimal", header + "Food,1,a,heavy,true"},
           {"not a truth value", header + "Food,1,a,1,yes"},
           {"enumeration name in other case", header + "food,1,a,1,true"},
           {"short row", header + "Food,1,a"},
           {"missing column", "kind,id,name,weight\nFood,1,a,1"},
           {"byte-order mark hides the first title", "\xEF\xBB\xBF" + header + "Food,1,a,1,true"},
           {"empty content", ""},
       }) {
    SCOPED_TRACE(c.why);
    EXPECT_THROW(config().ParseCsvContentByAttribute<Item>(c.text), CsvTableError);
  }
  // Neither text has a data row, so the header alone must be enough to throw. The untyped parser
  // differs: it takes "id,id" until a row is stored.
  EXPECT_THROW(config().ParseCsvContentByAttribute<Item>("kind,id,id\n"),
               Norvane::NorvaneFrameworkException);
  EXPECT_THROW(config().ParseCsvContentByAttribute<Item>("kind,,id\n"),
               Norvane::NorvaneFrameworkException);
}

// The build's "config" bundle: every table in it parses, without a byte-order mark.
class ConfigBundleTest : public tessaro::test::EngineTest {
 protected:
  // The manager outlives each test, so bundles left by an earlier one are dropped before this one
  // starts.
  void SetUp() override {
    EngineTest::SetUp();
    Lumo::AssetsManager::Instance().RemoveAllAssetBundle();
  }
  // Bundles are released while the engine is still up, the reverse of the order in SetUp.
  void TearDown() override {
    Lumo::AssetsManager::Instance().RemoveAllAssetBundle();
    EngineTest::TearDown();
  }
};

TEST_F(ConfigBundleTest, TheGeneratedTablesReadFromTheBundle) {
  std::string index = config().ReadConfigByAB("config", "Assets/Config/index.txt");
  ASSERT_NE(index.find("Catalogue.csv"), std::string::npos);
  std::string table = config().ReadConfigByAB("config", "Assets/Config/Catalogue.csv");
  // The parser would keep such a mark as part of the first title, and at("index") below would then
  // throw.
  ASSERT_FALSE(table.starts_with("\xEF\xBB\xBF"));
  auto rows = config().ParseConfig(table);
  // The exact row count ties this test to the shipped table, so adding or removing a catalogue row
  // means changing it here too.
  ASSERT_EQ(rows.size(), 192u);
  EXPECT_EQ(rows[0].at("index"), "1");
  EXPECT_EQ(rows[0].at("name"), "cat");
  EXPECT_EQ(rows[0].at("category"), "animal");

  LogCapture log;
  // An asset the bundle does not hold gives an empty string and a log line, not an exception.
  EXPECT_EQ(config().ReadConfigByAB("config", "Assets/Config/none.csv"), "");
  EXPECT_TRUE(log.Contains("file not exit or empty:Assets/Config/none.csv"));
}

TEST_F(ConfigBundleTest, ReadCallsBackOnceAndLeavesNoBundleLoaded) {
  auto& sc = Norvane::SceneController::Instance();
  sc.AttachScene<Norvane::GameScene>();
  sc.CurScene()->SetSceneRoutine(
      engine::Node::Create("Routines")->AddBehaviour<Norvane::SceneRoutineHost>());
  // Read takes the asset "Assets/<bundle name>": the config bundle holds no such asset.
  std::vector<std::string> got;
  // The label shows which read answered, and empty brackets show that it was handed empty text.
  config().Read("config", [&](const std::string& t) { got.push_back("config[" + t + "]"); });
  config().Read("nothing", [&](const std::string& t) { got.push_back("nothing[" + t + "]"); });
  // Steps at most 500 frames with 2 ms between them, so a lost callback ends the wait after a
  // second or so and fails the comparison below.
  for (int i = 0; i < 500 && got.size() < 2; ++i) {
    Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // The two reads may finish in either order, so the answers are sorted before they are compared.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"config[]", "nothing[]"}));
  EXPECT_TRUE(Lumo::AssetsManager::Instance().allAssetBundle().empty());
}

}  // namespace
