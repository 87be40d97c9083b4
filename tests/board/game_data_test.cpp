/*
 * Checks the catalogue's lookup tables and how the player record travels between memory and its
 * JSON save file. The record tests put text on disk, drop the shared manager so that the next
 * access reads the file afresh, then compare the fields, the log or the rewritten file.
 */
#include <gtest/gtest.h>

#include "board/catalogue.h"
#include "board/pemi_data_manager.h"
#include "engine/json.h"
#include "engine/paths.h"
#include "tests/support/engine_fixture.h"

using engine::Json;

namespace {

TEST(CatalogueTest, KindsPerLevelAndTemplateFolders) {
  // The count rises in steps, so rows sit beside them: levels 9 and 10 give 7 and 8, while 12 and
  // 14 share 13. Level 40 still gets the 15 of level 18.
  const std::pair<int, int> kinds[] = {{0, 1},   {1, 3},   {3, 3},   {4, 5},   {5, 5},
                                       {6, 6},   {9, 7},   {10, 8},  {11, 12}, {12, 13},
                                       {14, 13}, {15, 14}, {17, 14}, {18, 15}, {40, 15}};
  for (auto [level, n] : kinds) EXPECT_EQ(catalogue::KindsForLevel(level), n) << level;

  ASSERT_EQ(catalogue::Names().size(), 193u);
  // Rows bracket the folders: animal ends at 29 and food starts at 30, so a lost entry shifts a
  // boundary and fails here. With 193 names the last index is 192; 193 and -1 lie just outside.
  const std::pair<int, const char*> paths[] = {{0, "Target/animal/null"},
                                               {1, "Target/animal/cat"},
                                               {29, "Target/animal/zebra"},
                                               {30, "Target/food/acorn"},
                                               {57, "Target/food/yam"},
                                               {58, "Target/letter/number_1"},
                                               {92, "Target/letter/Text_Z"},
                                               {93, "Target/life/ball"},
                                               {132, "Target/life/volleyball"},
                                               {133, "Target/other/bone"},
                                               {171, "Target/other/yogurt"},
                                               {172, "Target/travel/airplane"},
                                               {192, "Target/travel/wheel"},
                                               {193, ""},
                                               {-1, ""}};
  for (auto [index, path] : paths) EXPECT_EQ(catalogue::TemplatePath(index), path) << index;
}

class LevelRecordTest : public tessaro::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Pemi_DataManager::ReleaseInstance();
  }
  void TearDown() override {
    Pemi_DataManager::ReleaseInstance();
    EngineTest::TearDown();
  }
  std::string File() { return engine::Paths::persistentDataPath() + "/gameData_0.json"; }
  // The reference points into the current instance, so take a new one after each release.
  GameData& Load() {
    Pemi_DataManager::ReleaseInstance();
    return Pemi_DataManager::Instance()->data;
  }
};

TEST_F(LevelRecordTest, FirstStartWritesDefaultsAndAWonLevelSurvivesARestart) {
  GameData& d = Load();
  EXPECT_EQ(d.currentLV, 0);
  EXPECT_EQ(d, GameData());
  // Nothing has called SaveByJson yet, so this file was written by the load itself.
  Json saved = Json::parse(*engine::files::ReadAll(File()));
  EXPECT_EQ(saved.size(), 30u);
  // Key order is kept on disk: sorted by name, SkinList would come before yinYueValue.
  EXPECT_EQ(saved.begin().key(), "yinYueValue");
  EXPECT_EQ(saved["playerName"], "自己");
  EXPECT_EQ(saved["SkinList"].size(), 12u);
  EXPECT_EQ(saved["PlayerLimitTimeList"][5], "2000/1/1 10:10:10");

  d.currentLV = 1;
  Pemi_DataManager::Instance()->SaveByJson();
  Restart();
  EXPECT_EQ(Load().currentLV, 1);
}

TEST_F(LevelRecordTest, StoredMembersAreReadByNameWithDefaultsForTheRest) {
  struct Row {
    const char* text;
    int level;
    const char* why;
  };
  // A level of -4 becomes 0 and 5.0 is accepted as 5, but 5.5 falls back to 0 instead of being cut
  // to 5.
  const Row rows[] = {
      {R"({"currentLV":7})", 7, "only the level"},
      {R"({"golds":3,"currentLV":12,"isShake":false})", 12, "another order"},
      {R"({"currentLV":-4})", 0, "a level below the first"},
      {R"({"currentLV":5.0})", 5, "a whole number written as a float"},
      {R"({"currentLV":5.5})", 0, "not a whole number"},
      {R"({"currentLV":"9","SkinList":"x","yinYueValue":[1]})", 0, "mistyped members"},
  };
  for (const Row& row : rows) {
    engine::files::WriteAtomic(File(), row.text);
    GameData& d = Load();
    EXPECT_EQ(d.currentLV, row.level) << row.why;
    // In the last row three members are mistyped, and each falls back to its own default.
    EXPECT_EQ(d.SkinList, GameData().SkinList) << row.why;
    EXPECT_EQ(d.yinYueValue, 1.0) << row.why;
  }
  // A member that cannot be read is named once in the log.
  engine::files::WriteAtomic(File(), R"({"currentLV":"9","golds":2})");
  {
    tessaro::test::LogCapture log;
    EXPECT_EQ(Load().golds, 2);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("\"currentLV\""));
  }
  engine::files::WriteAtomic(File(), R"({"golds":3,"isShake":false})");
  GameData& d = Load();
  EXPECT_EQ(d.golds, 3);
  EXPECT_FALSE(d.isShake);
  EXPECT_EQ(d.coinsCount, "500000");
}

TEST_F(LevelRecordTest, UnreadableFileIsMovedAsideAndTheGameStartsAtTheFirstLevel) {
  // The text stops after a comma, so it does not parse. Level 5 is not salvaged from it: the text
  // is kept unchanged under .corrupt and defaults take its place.
  engine::files::WriteAtomic(File(), "{\"currentLV\":5,");
  tessaro::test::LogCapture log;
  EXPECT_EQ(Load().currentLV, 0);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
  EXPECT_EQ(*engine::files::ReadAll(File() + ".corrupt"), "{\"currentLV\":5,");
  EXPECT_EQ(Json::parse(*engine::files::ReadAll(File()))["currentLV"], 0);
}

}  // namespace
