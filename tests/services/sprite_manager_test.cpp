/*
 * Checks that loading an atlas makes its sprites available by plain name, that removing it takes
 * them away, and that a name clash or a missing atlas is logged. The fixture clears the shared
 * manager around each test and writes the atlases into the test's own data tree, with "coin" in
 * both UI/first and UI/second to cause the clash.
 */
#include "services/sprite_manager.h"

#include <gtest/gtest.h>

#include "engine/texture.h"
#include "tests/support/engine_fixture.h"

using Lumo::SpriteManager;
using tessaro::test::LogCapture;
using tessaro::test::WriteResource;

namespace {

class SpriteManagerTest : public tessaro::test::OwnDataTreeTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    sprites().Clear();
    engine::Image img{8, 8, std::vector<uint8_t>(8 * 8 * 4, 255)};
    WriteResource(engine().options().assetsDir, "UI/sheet.png", engine::EncodePng(img));
    WriteAtlas("UI/first", {"star", "coin"});
    WriteAtlas("UI/second", {"gift", "coin"});
    WriteAtlas("UI/twice", {"heart", "heart2"});
  }
  void TearDown() override {
    sprites().Clear();
    EngineTest::TearDown();
  }
  static SpriteManager& sprites() { return SpriteManager::Instance(); }
  void WriteAtlas(const std::string& path, const std::vector<std::string>& names) {
    std::string json = R"({"texture":"UI/sheet.png","sprites":{)";
    // A comma goes before each name but the first, and the final "}}" closes the sprites object
    // and the root. The sprites share one 4x4 corner of the 8x8 sheet, since these tests look at
    // names and not at pixels.
    for (size_t i = 0; i < names.size(); ++i)
      json += (i ? "," : "") + ("\"" + names[i] + "\":{\"rect\":[0,0,4,4]}");
    WriteResource(engine().options().assetsDir, path + ".atlas.json", json + "}}");
  }
};

TEST_F(SpriteManagerTest, SpritesRegisterByTheirPlainNameOnce) {
  auto atlas = sprites().LoadResourceAtlas("UI/first");
  ASSERT_NE(atlas, nullptr);
  // A repeated load returns the same atlas and does not count as a clash with its own names.
  EXPECT_EQ(sprites().LoadResourceAtlas("UI/first"), atlas);
  ASSERT_NE(sprites().GetSprite("star"), nullptr);
  EXPECT_EQ(sprites().GetSprite("star")->name, "star");
  EXPECT_EQ(sprites().GetSprite("star(Clone)"), nullptr);

  sprites().Remove("UI/first");
  EXPECT_EQ(sprites().GetSprite("star"), nullptr);
  // Loading again works because Remove also gave the names back.
  EXPECT_NE(sprites().LoadResourceAtlas("UI/first"), nullptr);
  EXPECT_NE(sprites().GetSprite("coin"), nullptr);
}

TEST_F(SpriteManagerTest, AnAtlasRepeatingANameRegistersNothing) {
  ASSERT_NE(sprites().LoadResourceAtlas("UI/first"), nullptr);
  LogCapture log;
  sprites().LoadResourceAtlas("UI/second");  // "coin" is taken
  EXPECT_TRUE(log.Contains("same sprite name coin"));
  // "gift" is free, yet it stays out because the atlas is accepted or refused as a whole.
  EXPECT_EQ(sprites().GetSprite("gift"), nullptr) << "checked before anything is registered";
  sprites().Remove("UI/second");  // never recorded: removes nothing of the first
  EXPECT_NE(sprites().GetSprite("coin"), nullptr);

  LogCapture missing;
  EXPECT_EQ(sprites().LoadResourceAtlas("UI/none"), nullptr);
  EXPECT_TRUE(missing.Contains("this atlas not exit:UI/none"));
}

}  // namespace
