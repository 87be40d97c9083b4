#include <gtest/gtest.h>

#include <cmath>

#include "board/object_motion.h"
#include "board/recycle_ctrl.h"
#include "engine/node.h"
#include "engine/pool.h"
#include "tests/board/board_scene.h"

using engine::Node;

namespace board_test {
namespace {

class ObjectBehavioursTest : public BoardSceneTest {};

TEST_F(ObjectBehavioursTest, PooledEffectReturnsTwoSecondsAfterEachSpawn) {
  engine::Pool& pool = engine::Pools::Get("CreateObj");
  Node* fx = pool.Spawn("Effect/hecheng", {0, 1, 0}, engine::Quat::Identity());
  ASSERT_NE(fx, nullptr);
  ASSERT_NE(fx->GetBehaviour<RecycleCtrl>(), nullptr);
  Run(1.9f);
  EXPECT_TRUE(fx->activeSelf());
  Run(0.2f);
  EXPECT_FALSE(fx->activeSelf());
  EXPECT_EQ(pool.despawnedCount("Effect/hecheng"), 1);
  // Handed out again, it starts a fresh two seconds.
  Node* again = pool.Spawn("Effect/hecheng", {0, 1, 0}, engine::Quat::Identity());
  EXPECT_EQ(again, fx);
  Run(1.5f);
  EXPECT_TRUE(again->activeSelf());
  Run(0.6f);
  EXPECT_FALSE(again->activeSelf());
}

TEST_F(ObjectBehavioursTest, FloatingBobsAroundItsStartHeight) {
  Node* n = Node::Create("deco");
  n->SetLocalPosition({1, 2, 3});
  auto* f = n->AddBehaviour<RotationFloat>();
  f->isRotate = false;
  f->isFloat = true;
  float lowest = 10, highest = -10;
  const int cycle = int(std::round(2 * engine::kPi / 0.03f));  // about 209 frames
  for (int i = 0; i < cycle; ++i) {
    Step();
    lowest = std::min(lowest, n->localPosition().y);
    highest = std::max(highest, n->localPosition().y);
  }
  EXPECT_NEAR(highest, 2.2f, 1e-3);
  EXPECT_NEAR(lowest, 1.8f, 1e-3);
  EXPECT_NEAR(n->localPosition().y, 2.2f, 1e-3) << "one cycle ends where it began, on top";
  EXPECT_EQ(n->localPosition().x, 1);
}

TEST_F(ObjectBehavioursTest, SpinsTurnAtTheirSpeedAboutTheirAxis) {
  struct Row {
    const char* name;
    std::function<void(Node*)> add;
    engine::Vec3 axis;
    float degreesPerSecond;
  };
  const Row rows[] = {
      {"float spin defaults", [](Node* n) { n->AddBehaviour<RotationFloat>(); }, {0, 1, 0}, -50},
      {"world z", [](Node* n) { n->AddBehaviour<RotateCol>(); }, {0, 0, 1}, 30},
      {"own x",
       [](Node* n) {
         auto* r = n->AddBehaviour<RotateCol>();
         r->zhou = Zhou::x;
         r->isWorld = false;
         r->rotateSpeed = 90;
       },
       {1, 0, 0},
       90},
      {"axis out of range",
       [](Node* n) { n->AddBehaviour<RotateCol>()->zhou = static_cast<Zhou>(5); },
       {0, 1, 0},
       0},
  };
  for (const Row& row : rows) {
    Node* n = Node::Create(row.name);
    row.add(n);
    Step(30);  // half a second
    engine::Quat expected = engine::Quat::AngleAxis(row.degreesPerSecond * 0.5f, row.axis);
    EXPECT_LT(engine::Angle(n->rotation(), expected), 0.5f) << row.name;
  }
}

}  // namespace
}  // namespace board_test
