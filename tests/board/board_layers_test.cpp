#include <gtest/gtest.h>

#include "engine/layers.h"

namespace {

// The board names its layers when the game starts, with the numbers the game's scenes and
// masks were made with.
TEST(BoardLayers, NamesAndNumbers) {
  struct Row {
    const char* name;
    int layer;
  };
  for (const Row& r : {Row{"TargetObj", 8}, Row{"Platform", 9}, Row{"Mask", 10}}) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(engine::Layers::NameToLayer(r.name), r.layer);
    EXPECT_EQ(engine::Layers::LayerToName(r.layer), r.name);
  }
}

}  // namespace
