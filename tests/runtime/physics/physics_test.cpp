#include "engine/physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/layers.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "runtime/mesh/mesh_library.h"
#include "runtime/physics/physics_world.h"
#include "tests/support/engine_fixture.h"

using engine::Node;
using engine::Vec3;

namespace {

class PhysicsTest : public tessaro::test::EngineTest {
 protected:
  // The engine names no layer of the game's; these tests use the game's piece layer.
  PhysicsTest() { engine::Layers::Register(8, "TargetObj"); }
  // A static 6 x 0.5 x 6 platform whose top face is at y = 0.
  Node* Platform() {
    Node* p = Node::Create("Platform");
    p->SetPosition({0, -0.25f, 0});
    p->AddBehaviour<engine::BoxCollider>()->SetSize({6, 0.5f, 6});
    return p;
  }
  Node* Dynamic(const std::string& name, Vec3 at) {
    Node* n = Node::Create(name);
    n->SetPosition(at);
    n->AddBehaviour<engine::BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
    n->AddBehaviour<engine::Rigidbody>();
    return n;
  }
  // Steps 0.02 s frames (one fixed step each).
  void Run(int steps) { Step(steps, 0.02f); }
  rt::PhysicsWorld& world() { return *rt::PhysicsWorld::Get(); }
  std::optional<engine::RaycastHit> Down(float x, float z, uint32_t mask = engine::Layers::kAll) {
    return engine::Physics::Raycast({{x, 10, z}, {0, -1, 0}}, 100, mask);
  }
};

// Each shape falls onto the platform and comes to rest with its lowest point on the top face.
TEST_F(PhysicsTest, ShapesComeToRestOnThePlatform) {
  struct Row {
    const char* name;
    std::function<void(Node*)> add;
    float restHeight;  // centre height at rest
    float tolerance;
  };
  std::vector<Row> rows = {
      {"box",
       [](Node* n) {
         n->AddBehaviour<engine::BoxCollider>()->SetSize({0.4f, 0.6f, 0.4f});
       },
       0.3f, 0.02f},
      {"sphere", [](Node* n) { n->AddBehaviour<engine::SphereCollider>()->SetRadius(0.25f); },
       0.25f, 0.02f},
      {"capsule lying",
       [](Node* n) {
         auto* c = n->AddBehaviour<engine::CapsuleCollider>();
         c->SetRadius(0.2f);
         c->SetHeight(1);
         c->SetDirection(0);
       },
       0.2f, 0.02f},
      {"hull",
       [](Node* n) {
         n->AddBehaviour<engine::HullCollider>()->SetPoints({{-0.3f, -0.1f, -0.3f},
                                                             {0.3f, -0.1f, -0.3f},
                                                             {-0.3f, -0.1f, 0.3f},
                                                             {0.3f, -0.1f, 0.3f},
                                                             {-0.3f, 0.1f, -0.3f},
                                                             {0.3f, 0.1f, -0.3f},
                                                             {-0.3f, 0.1f, 0.3f},
                                                             {0.3f, 0.1f, 0.3f}});
       },
       0.1f, 0.03f},
  };
  Platform();
  std::vector<Node*> nodes;
  for (size_t i = 0; i < rows.size(); ++i) {
    Node* n = Node::Create(rows[i].name);
    n->SetPosition({-2.0f + 1.3f * i, 2, 0});
    rows[i].add(n);
    n->AddBehaviour<engine::Rigidbody>();
    nodes.push_back(n);
  }
  Run(400);
  for (size_t i = 0; i < rows.size(); ++i) {
    Vec3 p = nodes[i]->position();
    EXPECT_NEAR(p.y, rows[i].restHeight, rows[i].tolerance) << rows[i].name;
    EXPECT_NEAR(p.x, -2.0f + 1.3f * i, 0.2f) << rows[i].name;
    EXPECT_TRUE(nodes[i]->GetBehaviour<engine::Rigidbody>()->isSleeping()) << rows[i].name;
  }
  // A resting world is not stepped again.
  int64_t ran = world().stepsRun();
  Run(20);
  EXPECT_EQ(world().stepsRun(), ran);
  EXPECT_GE(world().stepsSkipped(), 20);
}

TEST_F(PhysicsTest, RayHitsTheNearestEnabledColliderOnTheMask) {
  Platform();
  Node* low = Dynamic("low", {0, 0.25f, 0});
  Node* high = Node::Create("high");
  high->SetPosition({0, 1.5f, 0});
  high->AddBehaviour<engine::SphereCollider>()->SetRadius(0.25f);
  high->SetLayer(engine::Layers::NameToLayer("TargetObj"));

  auto hit = Down(0, 0);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->node, high);
  EXPECT_NEAR(hit->point.y, 1.75f, 1e-3f);
  EXPECT_NEAR(hit->distance, 10 - 1.75f, 1e-3f);
  EXPECT_NEAR(hit->normal.y, 1, 1e-3f);
  EXPECT_EQ(engine::Layers::LayerToName(hit->node->layer()), "TargetObj");

  // Masked off: the next one down answers.
  hit = Down(0, 0, ~engine::Layers::Mask("TargetObj"));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->node, low);

  // Disabled: never hit; enabled again: hit again.
  high->GetBehaviour<engine::SphereCollider>()->SetEnabled(false);
  hit = Down(0, 0);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->node, low);
  high->GetBehaviour<engine::SphereCollider>()->SetEnabled(true);
  hit = Down(0, 0);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->node, high);

  // Out of reach.
  EXPECT_FALSE(engine::Physics::Raycast({{0, 10, 0}, {0, -1, 0}}, 8));
  EXPECT_FALSE(engine::Physics::Raycast({{0, 10, 0}, {0, 1, 0}}, 100));
}

TEST_F(PhysicsTest, BodiesWithoutCollidersAndRemovedBodiesAreNeverHit) {
  Platform();
  Node* ghost = Node::Create("ghost");
  ghost->SetPosition({1, 1, 1});
  ghost->AddBehaviour<engine::Rigidbody>()->SetIsKinematic(true);
  auto hit = Down(1, 1);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->node->name(), "Platform");

  Node* box = Dynamic("box", {-1, 0.25f, -1});
  hit = Down(-1, -1);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->node, box);
  engine::Destroy(box);
  Run(1);
  hit = Down(-1, -1);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->node->name(), "Platform");

  // An inactive node takes no part either.
  Node* other = Dynamic("other", {2, 0.25f, 2});
  other->SetActive(false);
  hit = Down(2, 2);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->node->name(), "Platform");
}

TEST_F(PhysicsTest, NodeMovesAndScalesCarryToTheirBodies) {
  Node* blocker = Node::Create("blocker");
  blocker->AddBehaviour<engine::BoxCollider>()->SetSize({1, 1, 1});
  ASSERT_TRUE(Down(0, 0));
  EXPECT_FALSE(Down(3, 0));

  blocker->SetPosition({3, 0, 0});  // game code moves a static collider
  EXPECT_FALSE(Down(0, 0));
  auto hit = Down(3, 0);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 0.5f, 1e-3f);

  blocker->SetLocalScale({2, 4, 2});  // and scales it
  hit = Down(3, 0);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 2.0f, 1e-3f);
  EXPECT_TRUE(Down(3.9f, 0));

  // A parent's scale counts too.
  Node* parent = Node::Create("parent");
  parent->SetLocalScale({0.5f, 0.5f, 0.5f});
  blocker->SetParent(parent, false);
  hit = Down(1.5f, 0);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 1.0f, 1e-3f);
}

// Picking up an object: kinematic, collider off, held in the air; put back: it falls again.
TEST_F(PhysicsTest, KinematicWithoutColliderHoldsThenFallsWhenDynamicAgain) {
  Platform();
  Node* box = Dynamic("box", {0, 0.25f, 0});
  Node* onTop = Dynamic("onTop", {0, 0.75f, 0});
  Run(200);
  ASSERT_NEAR(onTop->position().y, 0.75f, 0.03f);

  auto* rb = box->GetBehaviour<engine::Rigidbody>();
  rb->SetVelocity({});
  rb->SetIsKinematic(true);
  box->GetBehaviour<engine::Collider>()->SetEnabled(false);
  box->SetPosition({0, 3, 0});
  Run(60);
  EXPECT_NEAR(box->position().y, 3, 1e-4f);
  // What rested on it noticed that it is gone.
  EXPECT_NEAR(onTop->position().y, 0.25f, 0.03f);

  rb->SetIsKinematic(false);
  box->GetBehaviour<engine::Collider>()->SetEnabled(true);
  Run(150);
  EXPECT_NEAR(box->position().y, 0.75f, 0.05f);
}

// Taking a body out of a resting pile, as a tap does, wakes what rested on it and what rested on
// those, and nothing else: the rest of the pile stays asleep, nothing is left in the air, and once
// the fallen bodies rest the whole pile sleeps again without creeping.
TEST_F(PhysicsTest, RemovalWakesOnlyWhatRestsOnTheBodyAndThePileSleepsAgain) {
  struct Row {
    int taken;                  // index in the tower, 0 at the bottom
    std::vector<float> restAt;  // centre heights of the tower afterwards (the taken one skipped)
  };
  for (const Row& row : std::vector<Row>{{0, {0.25f, 0.75f}}, {1, {0.25f, 0.75f}}}) {
    SCOPED_TRACE("taken " + std::to_string(row.taken));
    Restart();
    Platform();
    std::vector<Node*> tower;
    for (int i = 0; i < 3; ++i)
      tower.push_back(Dynamic("tower" + std::to_string(i), {0, 0.25f + 0.5f * float(i), 0}));
    // Beside the tower's foot, touching it, and a small stack of its own farther away.
    Node* beside = Dynamic("beside", {0.5f, 0.25f, 0});
    Node* far = Dynamic("far", {2, 0.25f, 0});
    Node* farTop = Dynamic("farTop", {2, 0.75f, 0});
    Run(200);
    std::vector<Node*> all = tower;
    for (Node* n : {beside, far, farTop}) all.push_back(n);
    for (Node* n : all)
      ASSERT_TRUE(n->GetBehaviour<engine::Rigidbody>()->isSleeping()) << n->name();

    Node* taken = tower[row.taken];
    auto* rb = taken->GetBehaviour<engine::Rigidbody>();
    rb->SetVelocity({});
    rb->SetIsKinematic(true);
    taken->GetBehaviour<engine::Collider>()->SetEnabled(false);
    taken->SetPosition({0, 5, 0});
    std::vector<Node*> untouched = {far, farTop};
    if (row.taken > 0) untouched.push_back(beside);  // it touches only the bottom one
    for (int i = 0; i < 60; ++i) {
      Run(1);
      for (Node* n : untouched)
        ASSERT_TRUE(n->GetBehaviour<engine::Rigidbody>()->isSleeping()) << n->name() << " woke";
    }
    std::vector<float> heights;
    for (Node* n : tower)
      if (n != taken) heights.push_back(n->position().y);
    ASSERT_EQ(heights.size(), row.restAt.size());
    for (size_t i = 0; i < heights.size(); ++i) EXPECT_NEAR(heights[i], row.restAt[i], 0.03f);

    for (Node* n : all) {
      if (n == taken) continue;
      EXPECT_TRUE(n->GetBehaviour<engine::Rigidbody>()->isSleeping()) << n->name();
    }
    EXPECT_EQ(world().heldCount(), 0);
    std::vector<Vec3> at;
    for (Node* n : all) at.push_back(n->position());
    Run(100);
    for (size_t i = 0; i < all.size(); ++i) {
      if (all[i] == taken) continue;
      EXPECT_EQ(all[i]->position(), at[i]) << all[i]->name() << " crept";
    }
  }
}

// The pieces of a board share a parent. A piece leaving it (a merge destroys three) or game code
// setting a pose to what it already is touches the siblings' transforms without moving them: a
// sleeping pile stays asleep and where it is. A real move still carries to the body and wakes it.
TEST_F(PhysicsTest, ATouchThatMovesNothingLeavesThePileAsleep) {
  Platform();
  Node* board = Node::Create("Board");
  std::vector<Node*> pile;
  for (int i = 0; i < 3; ++i) {
    pile.push_back(Dynamic("piece" + std::to_string(i), {-1.0f + float(i), 0.25f, 0}));
    pile.back()->SetParent(board, true);
  }
  Node* leaving = Node::Create("leaving", board);
  Run(200);
  std::vector<Vec3> at;
  for (Node* n : pile) {
    ASSERT_TRUE(n->GetBehaviour<engine::Rigidbody>()->isSleeping()) << n->name();
    at.push_back(n->position());
  }

  auto stillAsleep = [&](const std::string& after) {
    for (int i = 0; i < 30; ++i) {
      Run(1);
      for (size_t k = 0; k < pile.size(); ++k) {
        ASSERT_TRUE(pile[k]->GetBehaviour<engine::Rigidbody>()->isSleeping())
            << pile[k]->name() << " woke " << i << " steps after " << after;
        ASSERT_EQ(pile[k]->position(), at[k]) << pile[k]->name();
      }
    }
  };
  engine::Destroy(leaving);
  stillAsleep("a sibling left");
  pile[1]->SetPositionAndRotation(pile[1]->position(), pile[1]->rotation());
  stillAsleep("its pose was set to itself");

  pile[2]->SetPosition({1, 1.5f, 0});  // lifted: it falls back onto the platform
  Run(1);
  EXPECT_FALSE(pile[2]->GetBehaviour<engine::Rigidbody>()->isSleeping());
  Run(100);
  EXPECT_NEAR(pile[2]->position().y, 0.25f, 0.03f);
  EXPECT_TRUE(pile[0]->GetBehaviour<engine::Rigidbody>()->isSleeping());
}

TEST_F(PhysicsTest, VelocityGravityAndSleepControls) {
  Node* n = Dynamic("free", {0, 5, 0});
  auto* rb = n->GetBehaviour<engine::Rigidbody>();
  rb->SetUseGravity(false);
  rb->SetDrag(0);
  rb->SetVelocity({1, 0, 0});
  EXPECT_NEAR(rb->velocity().x, 1, 1e-5f);
  Run(50);  // one second
  EXPECT_NEAR(n->position().x, 1, 0.02f);
  EXPECT_NEAR(n->position().y, 5, 1e-4f);

  rb->Sleep();
  EXPECT_TRUE(rb->isSleeping());
  Vec3 at = n->position();
  Run(10);
  EXPECT_EQ(n->position(), at);
  rb->SetUseGravity(true);
  rb->WakeUp();
  Run(10);
  EXPECT_LT(n->position().y, at.y);
  EXPECT_LT(rb->velocity().y, 0);

  rb->SetAngularVelocity({0, 2, 0});
  EXPECT_NEAR(rb->angularVelocity().y, 2, 1e-4f);
}

// Components from a template keep the type names and fields other code writes.
TEST_F(PhysicsTest, TemplateFieldsBuildTheBody) {
  engine::Json j = engine::Json::parse(R"({
    "name": "piece", "position": [0, 2, 0], "layer": "TargetObj",
    "components": [
      {"type": "HullCollider", "friction": 1, "points": [[-0.2,-0.2,-0.2],[0.2,-0.2,-0.2],[0,-0.2,0.2],[0,0.2,0]]},
      {"type": "Rigidbody", "mass": 2, "drag": 0.3, "isKinematic": true}
    ]})");
  Node* n = engine::InstantiateJson(j, nullptr, "test");
  ASSERT_TRUE(n);
  auto* rb = n->GetBehaviour<engine::Rigidbody>();
  ASSERT_TRUE(rb);
  EXPECT_FLOAT_EQ(rb->mass(), 2);
  EXPECT_FLOAT_EQ(rb->drag(), 0.3f);
  EXPECT_TRUE(rb->isKinematic());
  auto* hull = n->GetBehaviour<engine::HullCollider>();
  ASSERT_TRUE(hull);
  EXPECT_EQ(hull->points().size(), 4u);
  EXPECT_FLOAT_EQ(hull->friction(), 1);
  EXPECT_EQ(hull->attachedRigidbody(), rb);
  Run(20);
  EXPECT_NEAR(n->position().y, 2, 1e-5f);  // kinematic: stays
  auto hit = Down(0, 0, engine::Layers::Mask("TargetObj"));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, hull);
}

// A hull with too few points gives no shape (and says so) instead of failing.
// Too few points or a point that is not a number: no shape at all
// (never an empty hull handed to the physics engine), and a warning that says why.
TEST_F(PhysicsTest, DegenerateHullIsLoggedAndNotHit) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Row {
    const char* name;
    std::vector<engine::Vec3> points;
    const char* logged;
  };
  const Row rows[] = {
      {"two points", {{0, 0, 0}, {1, 0, 0}}, "at least four points"},
      {"a NaN", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, nan}}, "all finite"},
      {"an infinity", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {inf, 0, 1}}, "all finite"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    tessaro::test::LogCapture log;
    Node* n = Node::Create("flat");
    n->AddBehaviour<engine::HullCollider>()->SetPoints(r.points);
    n->AddBehaviour<engine::Rigidbody>();
    Run(5);
    EXPECT_FALSE(Down(0, 0));
    EXPECT_TRUE(log.Contains(r.logged));
    engine::Destroy(n);
    Run(1);
  }
}

// A hull without points takes its shape from a mesh: the one it names, or else the one its
// node draws. Physics reads the mesh itself; no renderer is linked here.
TEST_F(PhysicsTest, HullWithoutPointsTakesTheMeshShape) {
  struct Row {
    const char* name;
    const char* hullMesh;
    const char* nodeMesh;      // what the node draws ("" for nothing)
    std::optional<float> top;  // the ray's hit height, none for no shape
  };
  const Row rows[] = {
      {"its own mesh", "builtin:cube", "", 0.5f},
      {"its own mesh before the node's", "builtin:sphere", "builtin:capsule", 0.5f},
      {"the node's mesh", "", "builtin:capsule", 1.0f},
      {"a missing mesh", "Meshes/missing.glb", "", std::nullopt},
      {"no mesh at all", "", "", std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string nodeMesh = r.nodeMesh;
    rt::SetNodeMeshPath([&](const Node&) { return nodeMesh; });
    tessaro::test::LogCapture log;
    Node* n = Node::Create("hull");
    n->AddBehaviour<engine::HullCollider>()->SetMesh(r.hullMesh);
    Run(1);
    auto hit = Down(0, 0);
    if (r.top) {
      ASSERT_TRUE(hit);
      EXPECT_NEAR(hit->point.y, *r.top, 0.02f);
    } else {
      EXPECT_FALSE(hit);
      EXPECT_TRUE(log.Contains("at least four points"));
    }
    engine::Destroy(n);
    Run(1);
  }
  rt::SetNodeMeshPath(nullptr);
}

}  // namespace

namespace {

// Two colliders on one body: a ray names the one it met, and both move with the body.
TEST_F(PhysicsTest, CompoundBodyReportsTheColliderThatWasHit) {
  Platform();
  Node* n = Node::Create("pair");
  n->SetPosition({0, 0.25f, 0});
  auto* left = n->AddBehaviour<engine::BoxCollider>();
  left->SetSize({0.5f, 0.5f, 0.5f});
  left->SetCenter({-1, 0, 0});
  auto* right = n->AddBehaviour<engine::SphereCollider>();
  right->SetRadius(0.25f);
  right->SetCenter({1, 0, 0});
  n->AddBehaviour<engine::Rigidbody>();
  Run(100);
  auto a = Down(-1, 0), b = Down(1, 0);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->collider, left);
  EXPECT_EQ(b->collider, right);
  EXPECT_NEAR(a->point.y, 0.5f, 0.03f);
  auto gap = Down(0, 0);
  ASSERT_TRUE(gap);
  EXPECT_EQ(gap->node->name(), "Platform");
}

}  // namespace

namespace {

// A thin, fast piece covers more than its own thickness in one step; it must still stop at a
// wall thinner than that step instead of passing through it between two steps.
TEST_F(PhysicsTest, SmallFastPiecesDoNotPassThroughThinWalls) {
  Node* wall = Node::Create("wall");
  wall->SetPosition({0, 1, 0});
  wall->AddBehaviour<engine::BoxCollider>()->SetSize({4, 4, 0.2f});
  struct Row {
    const char* name;
    Vec3 size;
    float speed;  // m/s towards the wall; a step of 0.02 s covers speed / 50
  };
  const Row rows[] = {{"flat tile", {0.3f, 0.3f, 0.06f}, 25},
                      {"small cube", {0.1f, 0.1f, 0.1f}, 40},
                      {"thick piece", {0.4f, 0.4f, 0.4f}, 60}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Node* piece = Node::Create(r.name);
    piece->SetPosition({0, 1, -1.5f});
    piece->AddBehaviour<engine::BoxCollider>()->SetSize(r.size);
    auto* body = piece->AddBehaviour<engine::Rigidbody>();
    body->SetUseGravity(false);
    Run(1);
    body->SetVelocity({0, 0, r.speed});
    Run(30);
    EXPECT_LT(piece->position().z, 0.0f) << "went through to z = " << piece->position().z;
    engine::Destroy(piece);
    Run(1);
  }
}

// The world keeps a small pool of contact pairs; a floor under more resting bodies than the pool
// holds still carries every one of them, and they all go to sleep as usual.
TEST_F(PhysicsTest, MoreContactsThanThePoolHoldsAllCarryTheirBodies) {
  constexpr int kSide = 24;  // 576 boxes, each resting on the floor on its own
  static_assert(kSide * kSide > rt::PhysicsWorld::kContactPoolSize);
  Node* floor = Node::Create("floor");
  floor->SetPosition({0, -0.25f, 0});
  floor->AddBehaviour<engine::BoxCollider>()->SetSize({20, 0.5f, 20});
  std::vector<Node*> boxes;
  for (int i = 0; i < kSide * kSide; ++i)
    boxes.push_back(Dynamic("box" + std::to_string(i),
                            {-7.0f + 0.6f * (i % kSide), 0.4f, -7.0f + 0.6f * (i / kSide)}));
  Run(150);
  EXPECT_GT(world().contactManifolds(), rt::PhysicsWorld::kContactPoolSize);
  int resting = 0, asleep = 0;
  for (Node* b : boxes) {
    resting += std::abs(b->position().y - 0.25f) < 0.02f;
    asleep += b->GetBehaviour<engine::Rigidbody>()->isSleeping();
  }
  EXPECT_EQ(resting, kSide * kSide);
  EXPECT_EQ(asleep, kSide * kSide);
}

}  // namespace
