// runtime/physics/physics_world.h: the Bullet world behind engine/physics.h.
//
// Bodies are kept per node. Behaviours only mark their node dirty; the body is rebuilt lazily
// before the next step, ray cast or body query, so a frame that changes a body several times
// rebuilds it once.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/object.h"
#include "engine/physics.h"

class btRigidBody;
class btCollisionShape;
class btDiscreteDynamicsWorld;
class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btSequentialImpulseConstraintSolver;

namespace rt {

class PhysicsWorld {
 public:
  // One node's body (valid while it is in the world).
  struct Body {
    engine::Ref<engine::Node> node;
    std::unique_ptr<btRigidBody> rigid;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;  // last one is the body's shape
    std::vector<engine::Collider*> colliders;
    uint32_t seenVersion = 0;  // node transform version the body last matched
    // The node's world pose as read back when the body last matched it: a new transform version
    // with the same pose (a sibling destroyed, a pose set to what it was) moves nothing.
    engine::Vec3 seenPosition{};
    engine::Quat seenRotation{};
    engine::Vec3 scale{1, 1, 1};
    bool dirty = false;    // waiting in the dirty list
    bool dynamic = false;  // has a non-kinematic Rigidbody
    bool useGravity = true;
    bool held = false;  // kept asleep as a fixed body while a removal's bodies settle
    float heldMass = 0;
    engine::Vec3 heldInertia{};
  };

  // Contact manifolds (and pair algorithms) the world keeps ready; more come from the heap.
  static constexpr int kContactPoolSize = 512;

  PhysicsWorld();
  ~PhysicsWorld();
  // The world of the running engine; null without the physics module.
  static PhysicsWorld* Get();

  void MarkDirty(engine::Node* node);
  void Step(float dt);
  std::optional<engine::RaycastHit> Raycast(const engine::Ray& ray, float maxDistance,
                                            uint32_t layerMask);
  engine::Vec3 gravity() const { return gravity_; }
  void SetGravity(engine::Vec3 g);

  // The Bullet body of a node after pending changes are applied; null when it has none.
  btRigidBody* BodyOf(const engine::Node* node);
  // Something outside the step changed a body (velocity, wake-up): the next step must run.
  void Touch() { changed_ = true; }

  // Counters for tests and benchmarks.
  int bodyCount() const { return static_cast<int>(bodies_.size()); }
  int64_t stepsRun() const { return stepsRun_; }
  int64_t stepsSkipped() const { return stepsSkipped_; }
  int heldCount() const;
  // Pairs of bodies in or near contact now.
  int contactManifolds() const;
  // Sum over the steps run of the dynamic bodies awake in them (what a step costs).
  int64_t awakeBodySteps() const { return awakeBodySteps_; }

 private:
  void FlushDirty();
  void Rebuild(Body& body);
  void RemoveRigid(Body& body);
  void PullMovedNodes();            // node transforms changed by game code -> bodies
  void PushBodies();                // moving bodies -> node transforms
  static void SeeNode(Body& body);  // the body matches its node's pose now
  bool AnythingAwake() const;
  void WakeWhatRestsOn(const btRigidBody* removed);
  void Hold(Body& body);
  void Release(Body& body);
  void ReleaseWhenSettled();

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::unordered_map<uint32_t, Body> bodies_;  // by node slot
  std::vector<uint32_t> dirty_;
  engine::Vec3 gravity_{0, -9.81f, 0};
  bool changed_ = false;
  int64_t stepsRun_ = 0;
  int64_t stepsSkipped_ = 0;
  int64_t awakeBodySteps_ = 0;
};

}  // namespace rt
