#include "engine/layers.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/node.h"
#include "engine/scene.h"
#include "tests/support/engine_fixture.h"

namespace {

// The engine names its own layers and no layer of the game: a game's names come from the game.
TEST(Layers, TheEngineNamesOnlyItsOwnLayers) {
  struct Row {
    int layer;
    const char* name;
  };
  const Row builtIn[] = {
      {0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"}, {5, "UI"}};
  for (const Row& r : builtIn) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(engine::Layers::NameToLayer(r.name), r.layer);
    EXPECT_EQ(engine::Layers::LayerToName(r.layer), r.name);
    EXPECT_EQ(engine::Layers::Mask(r.name), 1u << r.layer);
  }
  for (const char* gameName : {"TargetObj", "Platform", "Mask"}) {
    SCOPED_TRACE(gameName);
    EXPECT_EQ(engine::Layers::NameToLayer(gameName), -1);
    EXPECT_EQ(engine::Layers::Mask(gameName), 0u);
  }
  for (int unnamed : {3, 8, 9, 10, 31, -1, 32}) EXPECT_EQ(engine::Layers::LayerToName(unnamed), "");
  EXPECT_EQ(engine::Layers::NameToLayer(""), -1);
  EXPECT_EQ(engine::Layers::NameToLayer("ui"), -1);  // exact names only
}

// A refused name changes nothing and says why on stderr.
TEST(Layers, RegisteringRefusesBadNumbersAndTakenLayersOrNames) {
  ASSERT_TRUE(engine::Layers::Register(20, "Probe"));
  EXPECT_TRUE(engine::Layers::Register(20, "Probe"));  // the same again is fine
  struct Row {
    int layer;
    const char* name;
    const char* why;
  };
  const Row refused[] = {
      {-1, "Below", "layers are 0 to 31"},      {32, "Above", "layers are 0 to 31"},
      {21, "", "layers are 0 to 31 and named"}, {20, "Other", "the layer is 'Probe'"},
      {5, "Canvas", "the layer is 'UI'"},       {21, "Probe", "the name is layer 20"},
      {21, "UI", "the name is layer 5"},
  };
  for (const Row& r : refused) {
    SCOPED_TRACE(std::to_string(r.layer) + " " + r.name);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(engine::Layers::Register(r.layer, r.name));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("not registered"), std::string::npos) << err;
    EXPECT_NE(err.find(r.why), std::string::npos) << err;
  }
  EXPECT_EQ(engine::Layers::LayerToName(20), "Probe");
  EXPECT_EQ(engine::Layers::LayerToName(21), "");
  EXPECT_EQ(engine::Layers::LayerToName(5), "UI");
  EXPECT_EQ(engine::Layers::NameToLayer("Other"), -1);
}

// A registered name is a layer like the engine's own: templates read it and saves write it.
class RegisteredLayer : public tessaro::test::EngineTest {};

TEST_F(RegisteredLayer, TemplatesReadAndSavesWriteTheName) {
  ASSERT_TRUE(engine::Layers::Register(22, "Crates"));
  EXPECT_EQ(engine::Layers::Mask("Crates"), 1u << 22);
  engine::Node* n = engine::InstantiateJson(
      engine::Json::parse(R"({"name": "crate", "layer": "Crates"})"), nullptr, "test");
  ASSERT_TRUE(n);
  EXPECT_EQ(n->layer(), 22);
  EXPECT_EQ(engine::SaveTemplate(n)["layer"], "Crates");
}

}  // namespace
