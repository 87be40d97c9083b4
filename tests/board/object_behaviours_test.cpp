#include <gtest/gtest.h>

#include <cmath>

#include "board/object_motion.h"
#include "board/recycle_ctrl.h"
#include "engine/node.h"
#include "engine/physics.h"
#include "engine/pool.h"
#include "engine/render.h"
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

// A burst made by hand: a ring and a group of two flyers. Each spawn plays it from the start,
// and it is over (every part shrunk to nothing) well before the pool takes the effect back.
TEST_F(ObjectBehavioursTest, MergeBurstPlaysOutOnEachSpawn) {
  Node* fx = Node::Create("burst");
  Node* ring = Node::Create("Ring", fx);
  Node* group = Node::Create("Sparkles", fx);
  Node* a = Node::Create("a", group);
  Node* b = Node::Create("b", group);
  a->SetLocalPosition({0.5f, 0.2f, 0});
  b->SetLocalPosition({0, 0.2f, -0.5f});
  auto* burst = fx->AddBehaviour<MergeBurst>();
  float ringMax = 0, spreadMax = 0;
  for (float t = 0; t < burst->duration * 0.8f; t += 1 / 60.0f) {
    Run(1 / 60.0f);
    ringMax = std::max(ringMax, ring->localScale().x);
    spreadMax = std::max(spreadMax, a->localPosition().x);
  }
  EXPECT_GT(ringMax, 1.2f) << "the ring flashes open";
  EXPECT_GT(spreadMax, 0.6f) << "the sparkles fly out";
  EXPECT_GT(a->localPosition().y, 0.2f + burst->rise * 0.5f) << "and rise";
  Run(burst->duration * 0.4f);
  EXPECT_LT(ring->localScale().x, 1e-3f);
  EXPECT_LT(a->localScale().x, 1e-3f);
  EXPECT_LT(b->localScale().x, 1e-3f);
  // Handed out again by the pool: it starts over from its resting layout.
  fx->SetActive(false);
  fx->SetActive(true);
  Run(1 / 60.0f);
  EXPECT_GT(a->localScale().x, 0.0f);
  EXPECT_LT(a->localPosition().x, 0.5f);
}

// Objects dropped from high up stay out of sight near the camera and grow in as they fall;
// a taken one is shown at once.
TEST_F(ObjectBehavioursTest, FallingObjectsAreHiddenNearTheCameraAndGrowIn) {
  auto drop = [](float y) {
    Node* obj = Node::Create("piece");
    obj->SetPosition({0, y, 0});
    obj->AddBehaviour<engine::Rigidbody>()->SetIsKinematic(true);
    Node* visual = Node::Create("visual", obj);
    visual->AddBehaviour<engine::MeshRenderer>();
    obj->AddBehaviour<FallReveal>();
    return obj;
  };
  Node* high = drop(9);
  auto* reveal = high->GetBehaviour<FallReveal>();
  high->GetBehaviour<engine::Rigidbody>()->SetIsKinematic(false);
  Step();
  auto* renderer = high->GetChild(0)->GetBehaviour<engine::MeshRenderer>();
  EXPECT_FALSE(renderer->enabled()) << "visible beside the camera";
  high->SetPosition({0, (reveal->hideAbove + reveal->fullBelow) / 2, 0});
  Step();
  EXPECT_TRUE(renderer->enabled());
  float half = high->GetChild(0)->localScale().x;
  EXPECT_GT(half, 0.3f);
  EXPECT_LT(half, 1.0f);
  high->SetPosition({0, 1, 0});
  Step();
  EXPECT_TRUE(reveal->done());
  EXPECT_NEAR(high->GetChild(0)->localScale().x, 1, 1e-5);
  high->SetPosition({0, 9, 0});  // done is done: a bounce never hides it again
  Step();
  EXPECT_TRUE(renderer->enabled());

  Node* taken = drop(9);  // its body is kinematic: it is on its way to the tray
  Step();
  EXPECT_TRUE(taken->GetBehaviour<FallReveal>()->done());
  EXPECT_TRUE(taken->GetChild(0)->GetBehaviour<engine::MeshRenderer>()->enabled());
  EXPECT_NEAR(taken->GetChild(0)->localScale().x, 1, 1e-5);
}

}  // namespace
}  // namespace board_test
