#include "engine/camera.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/node.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "tests/support/engine_fixture.h"

using engine::Camera;
using engine::Node;
using engine::Quat;
using engine::Vec2;
using engine::Vec3;

namespace {

class CameraTest : public tessaro::test::EngineTest {
 protected:
  Camera* MakeCamera(Vec3 at, Quat rot, float fov = 60) {
    Node* n = Node::Create("Cam");
    n->SetPositionAndRotation(at, rot);
    auto* c = n->AddBehaviour<Camera>();
    c->fieldOfView = fov;
    c->isMain = true;
    return c;
  }
};

float DistanceToRay(const engine::Ray& r, Vec3 p) {
  Vec3 d = p - r.origin;
  return (d - r.direction * engine::Dot(d, r.direction)).Length();
}

// World -> screen -> world, and the ray through the screen point passes through the world point.
TEST_F(CameraTest, ScreenPointsAndRaysAgree) {
  struct Pose {
    Vec3 at;
    Quat rot;
    float fov;
  };
  std::vector<Pose> poses = {
      {{0, 0, -10}, Quat::Identity(), 60},
      {{0, 10, 0}, Quat::Euler(90, 0, 0), 40},  // straight down at the board
      {{3, 4, -6}, Quat::LookRotation(Vec3{-3, -4, 6}), 75},
  };
  std::vector<Vec3> points = {{0, 0, 0}, {1, -0.5f, 2}, {-2, 1.5f, 0.5f}};
  for (const Pose& pose : poses) {
    Camera* cam = MakeCamera(pose.at, pose.rot, pose.fov);
    for (Vec3 p : points) {
      Vec3 s = cam->WorldToScreenPoint(p);
      ASSERT_GT(s.z, 0) << "point behind the camera";
      Vec3 back = cam->ScreenToWorldPoint(s);
      EXPECT_NEAR(engine::Distance(back, p), 0, 1e-3f);
      engine::Ray ray = cam->ScreenPointToRay({s.x, s.y});
      EXPECT_NEAR(ray.direction.Length(), 1, 1e-5f);
      EXPECT_NEAR(DistanceToRay(ray, p), 0, 1e-3f);
      EXPECT_NEAR(engine::Distance(ray.origin, pose.at), cam->nearClip, 0.5f);
    }
    engine::Destroy(cam->node());
    Step();
  }
}

// Fixed expectations: the screen centre looks along forward; top-left is the origin.
TEST_F(CameraTest, ScreenAxesAndCentre) {
  Camera* cam = MakeCamera({0, 0, 0}, Quat::Identity(), 90);
  Vec3 centre = cam->WorldToScreenPoint({0, 0, 5});
  EXPECT_NEAR(centre.x, engine::Screen::width() / 2.0f, 1e-3f);
  EXPECT_NEAR(centre.y, engine::Screen::height() / 2.0f, 1e-3f);
  EXPECT_NEAR(centre.z, 5, 1e-5f);
  // Up in the world is up on screen (smaller y); right is right.
  EXPECT_LT(cam->WorldToScreenPoint({0, 1, 5}).y, centre.y);
  EXPECT_GT(cam->WorldToScreenPoint({1, 0, 5}).x, centre.x);
  // With a 90 degree vertical view, a point at 45 degrees up sits on the top edge.
  EXPECT_NEAR(cam->WorldToScreenPoint({0, 5, 5}).y, 0, 1e-2f);
  engine::Ray r =
      cam->ScreenPointToRay({engine::Screen::width() / 2.0f, engine::Screen::height() / 2.0f});
  EXPECT_NEAR(r.direction.z, 1, 1e-5f);
}

TEST_F(CameraTest, MainCameraIsTheEnabledMainOne) {
  EXPECT_EQ(Camera::main(), nullptr);
  Node* ui = Node::Create("UICamera");
  auto* uiCam = ui->AddBehaviour<Camera>();
  uiCam->isUICamera = true;
  uiCam->isMain = true;
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* cam = MakeCamera({}, {});
  EXPECT_EQ(Camera::main(), cam);
  cam->node()->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  cam->node()->SetActive(true);
  EXPECT_EQ(Camera::main(), cam);
}

}  // namespace

namespace {

class MeshHullTest : public tessaro::test::EngineTest {};

// A hull collider without points takes the node's mesh: a unit cube rests half a unit up, and a
// detailed sphere mesh is reduced but still rolls to rest at its radius.
TEST_F(MeshHullTest, HullFromTheNodesMesh) {
  Node* floor = Node::Create("floor");
  floor->SetPosition({0, -0.5f, 0});
  floor->AddBehaviour<engine::BoxCollider>()->SetSize({20, 1, 20});
  struct Row {
    const char* mesh;
    bool viaRenderer;
    float rest;
  };
  std::vector<Row> rows = {{"builtin:cube", true, 0.5f}, {"builtin:sphere", false, 0.5f}};
  std::vector<Node*> nodes;
  for (size_t i = 0; i < rows.size(); ++i) {
    Node* n = Node::Create(rows[i].mesh);
    n->SetPosition({3.0f * i, 2, 0});
    auto* hull = n->AddBehaviour<engine::HullCollider>();
    if (rows[i].viaRenderer)
      n->AddBehaviour<engine::MeshRenderer>()->mesh = rows[i].mesh;
    else
      hull->SetMesh(rows[i].mesh);
    auto* rb = n->AddBehaviour<engine::Rigidbody>();
    rb->SetAngularDrag(0.8f);
    nodes.push_back(n);
  }
  Step(300, 0.02f);
  for (size_t i = 0; i < rows.size(); ++i)
    EXPECT_NEAR(nodes[i]->position().y, rows[i].rest, 0.04f) << rows[i].mesh;
}

}  // namespace
