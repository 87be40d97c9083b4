#include "runtime/physics/physics_world.h"

#include <BulletCollision/CollisionShapes/btShapeHull.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/node.h"
#include "runtime/mesh/mesh_library.h"

namespace rt {

namespace {
PhysicsWorld* current = nullptr;

// The vertices of a mesh by path; empty when it is unknown or missing.
std::vector<engine::Vec3> MeshPoints(std::string_view meshPath) {
  std::vector<engine::Vec3> points;
  if (MeshPtr mesh = LoadMesh(meshPath))
    for (const MeshVertex& v : mesh->vertices) points.push_back(v.position);
  return points;
}

// Hulls keep a thin margin: Bullet's default 4 cm would float small pieces visibly.
constexpr float kHullMargin = 0.01f;
// How long a body must stay below its sleep threshold before it sleeps. Bullet's 2 s suits
// metre-sized bodies; half-metre pieces on a flat platform come to rest well within this, and
// every step of a pile kept awake by one piece that still moves is a full-cost step.
constexpr float kSleepAfterSeconds = 0.5f;
// Point lists longer than this are reduced to their hull's corners.
constexpr int kMaxHullPoints = 32;

// Bullet's default pools hold 4096 contact manifolds and as many pair algorithms, about 4 MB
// written in full when the world is made. A full board (45 pieces on the platform) keeps some
// 160 pairs in contact; what goes past the pools Bullet takes from the heap.
btDefaultCollisionConstructionInfo PoolSizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = PhysicsWorld::kContactPoolSize;
  info.m_defaultMaxCollisionAlgorithmPoolSize = PhysicsWorld::kContactPoolSize;
  return info;
}

btVector3 ToBt(engine::Vec3 v) { return {v.x, v.y, v.z}; }
engine::Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btTransform ToBt(engine::Vec3 p, engine::Quat q) {
  return btTransform(btQuaternion(q.x, q.y, q.z, q.w), ToBt(p));
}

bool SameScale(engine::Vec3 a, engine::Vec3 b) {
  auto near = [](float x, float y) {
    return std::fabs(x - y) <= 1e-5f * std::max(1.0f, std::fabs(x));
  };
  return near(a.x, b.x) && near(a.y, b.y) && near(a.z, b.z);
}

engine::Vec3 Abs(engine::Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// One collider's shape with the node's scale baked in; null when it has no valid shape.
std::unique_ptr<btCollisionShape> MakeShape(const engine::Collider& c, engine::Vec3 scale) {
  engine::Vec3 s = Abs(scale);
  if (auto* box = dynamic_cast<const engine::BoxCollider*>(&c)) {
    return std::make_unique<btBoxShape>(ToBt(engine::Scale(Abs(box->size()), s) * 0.5f));
  }
  if (auto* sphere = dynamic_cast<const engine::SphereCollider*>(&c)) {
    float k = std::max({s.x, s.y, s.z});
    return std::make_unique<btSphereShape>(std::fabs(sphere->radius()) * k);
  }
  if (auto* cap = dynamic_cast<const engine::CapsuleCollider*>(&c)) {
    int axis = std::clamp(cap->direction(), 0, 2);
    float along = axis == 0 ? s.x : axis == 1 ? s.y : s.z;
    float across = axis == 0   ? std::max(s.y, s.z)
                   : axis == 1 ? std::max(s.x, s.z)
                               : std::max(s.x, s.y);
    float r = std::fabs(cap->radius()) * across;
    float h = std::max(0.0f, std::fabs(cap->height()) * along - 2 * r);
    if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, h);
    if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
    return std::make_unique<btCapsuleShape>(r, h);
  }
  if (auto* hull = dynamic_cast<const engine::HullCollider*>(&c)) {
    std::vector<engine::Vec3> fromMesh;
    const std::vector<engine::Vec3>* points = &hull->points();
    if (points->empty()) {
      std::string path = hull->mesh().empty() ? NodeMeshPathOf(*c.node()) : hull->mesh();
      if (!path.empty()) fromMesh = MeshPoints(path);
      points = &fromMesh;
    }
    bool finite = true;
    for (engine::Vec3 p : *points)
      finite = finite && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    if (points->size() < 4 || !finite) {
      engine::Log::Warning("[physics] hull collider on '" + c.node()->name() +
                           "' needs at least four points, all finite; it has no shape");
      return nullptr;
    }
    auto shape = std::make_unique<btConvexHullShape>();
    for (engine::Vec3 p : *points) shape->addPoint(ToBt(engine::Scale(p, scale)), false);
    shape->recalcLocalAabb();
    shape->setMargin(kHullMargin);
    if (shape->getNumPoints() > kMaxHullPoints) {
      // A mesh's vertices: keep only the hull's own corners, so contacts stay cheap.
      btShapeHull reduced(shape.get());
      reduced.buildHull(kHullMargin);
      auto small = std::make_unique<btConvexHullShape>(
          reinterpret_cast<const btScalar*>(reduced.getVertexPointer()), reduced.numVertices(),
          sizeof(btVector3));
      small->setMargin(kHullMargin);
      return small;
    }
    return shape;
  }
  return nullptr;
}

// A small body that moves more than about its own half thickness in one step could pass through
// a thin collider between two steps; a swept sphere inside it catches the first contact instead.
// Slow bodies never reach the threshold, so resting piles pay nothing for it.
void EnableContinuousCollision(btRigidBody& r) {
  btVector3 lo, hi;
  r.getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
  btVector3 half = (hi - lo) * 0.5f;
  float thinnest = std::min({half.x(), half.y(), half.z()});
  if (!(thinnest > 0) || !std::isfinite(thinnest)) return;
  r.setCcdMotionThreshold(thinnest);
  r.setCcdSweptSphereRadius(thinnest * 0.8f);
}

// Ray test that honours the layer mask, skips bodies without colliders and remembers which
// child of a compound was hit.
struct LayerRayCallback : btCollisionWorld::ClosestRayResultCallback {
  LayerRayCallback(const btVector3& from, const btVector3& to, uint32_t layerMask)
      : ClosestRayResultCallback(from, to), mask(layerMask) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
    auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (obj->getUserIndex() < 0) return false;
    // The layer is read now: game code may change it at any time.
    auto* body = static_cast<const PhysicsWorld::Body*>(obj->getUserPointer());
    const engine::Node* node = body ? body->node.get() : nullptr;
    return node && node->layer() >= 0 && node->layer() < 32 && (mask >> node->layer() & 1u);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
  }
  uint32_t mask;
  int child = 0;
};
}  // namespace

PhysicsWorld::PhysicsWorld()
    : config_(std::make_unique<btDefaultCollisionConfiguration>(PoolSizes())),
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                       solver_.get(), config_.get())) {
  world_->setGravity(ToBt(gravity_));
  // Bounds of bodies that do not move stay as they are: a step renews only the awake ones' (game
  // code moving a body renews its bounds in PullMovedNodes).
  world_->setForceUpdateAllAabbs(false);
  gDeactivationTime = kSleepAfterSeconds;  // Bullet keeps it process-wide; ours is the only world
  current = this;
}

PhysicsWorld::~PhysicsWorld() {
  for (auto& [slot, body] : bodies_) RemoveRigid(body);
  bodies_.clear();
  if (current == this) current = nullptr;
}

PhysicsWorld* PhysicsWorld::Get() { return current; }

int PhysicsWorld::contactManifolds() const { return dispatcher_->getNumManifolds(); }

void PhysicsWorld::SetGravity(engine::Vec3 g) {
  gravity_ = g;
  world_->setGravity(ToBt(g));
  for (auto& [slot, body] : bodies_)
    if (body.rigid && body.dynamic) {
      if (body.useGravity) body.rigid->setGravity(ToBt(g));
      body.rigid->activate(true);
    }
  changed_ = true;
}

void PhysicsWorld::MarkDirty(engine::Node* node) {
  if (!node) return;
  Body& body = bodies_[node->slot()];
  if (!(body.node == node)) {
    // A new node, or the slot of a node that is gone: start over.
    RemoveRigid(body);
    body = Body{};
    body.node = node;
  }
  if (!body.dirty) {
    body.dirty = true;
    dirty_.push_back(node->slot());
  }
}

void PhysicsWorld::FlushDirty() {
  if (dirty_.empty()) return;
  std::vector<uint32_t> slots;
  slots.swap(dirty_);
  for (uint32_t slot : slots) {
    auto it = bodies_.find(slot);
    if (it == bodies_.end()) continue;
    Body& body = it->second;
    if (!body.dirty) continue;
    body.dirty = false;
    if (body.node) Rebuild(body);
    if (!body.rigid) {
      RemoveRigid(body);
      bodies_.erase(it);
    }
  }
  changed_ = true;
}

void PhysicsWorld::RemoveRigid(Body& body) {
  if (!body.rigid) return;
  WakeWhatRestsOn(body.rigid.get());
  world_->removeRigidBody(body.rigid.get());
  body.rigid.reset();
  body.shapes.clear();
  body.colliders.clear();
  body.held = false;
}

namespace {
// A contact closer than this is one the bodies rest on.
constexpr float kTouching = 0.05f;
// A body touching the removed one moves unless it lies clearly under it (it may lean on it from
// the side); further on, only what lies on a moving body moves with it.
constexpr float kUnderneath = -0.5f;
constexpr float kOnTop = 0.3f;

PhysicsWorld::Body* BodyFrom(const btCollisionObject* o) {
  return o ? static_cast<PhysicsWorld::Body*>(o->getUserPointer()) : nullptr;
}
}  // namespace

// Taking a body out of a resting pile can only move what lies on it or leans against it, and what
// lies on those in turn (`moving[0]` is the removed body). Those wake; every other sleeping body is
// held asleep as a fixed body, so that Bullet's islands, which join everything whose bounds touch,
// do not wake the whole pile for one piece. What wakes can still land on a held body; the holds end
// when the woken ones sleep.
void PhysicsWorld::WakeWhatRestsOn(const btRigidBody* removed) {
  std::vector<const btCollisionObject*> moving{removed};
  std::vector<Body*> woken;
  for (size_t next = 0; next < moving.size(); ++next) {
    const btCollisionObject* below = moving[next];
    for (int i = 0; i < dispatcher_->getNumManifolds(); ++i) {
      btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
      const bool first = m->getBody0() == below;
      if (!first && m->getBody1() != below) continue;
      const btCollisionObject* other = first ? m->getBody1() : m->getBody0();
      Body* body = BodyFrom(other);
      if (!body || !body->dynamic || body->rigid.get() != other) continue;
      if (std::find(moving.begin(), moving.end(), other) != moving.end()) continue;
      bool resting = false;
      for (int c = 0; c < m->getNumContacts() && !resting; ++c) {
        const btManifoldPoint& pt = m->getContactPoint(c);
        // The normal points from body 1 towards body 0; turn it to point from `below` to `other`.
        const float up = first ? -pt.m_normalWorldOnB.y() : pt.m_normalWorldOnB.y();
        resting = pt.getDistance() < kTouching && up > (next == 0 ? kUnderneath : kOnTop);
      }
      if (!resting) continue;
      moving.push_back(other);
      woken.push_back(body);
    }
  }
  for (Body* body : woken) {
    Release(*body);
    body->rigid->activate(true);
  }
  for (auto& [slot, body] : bodies_)
    if (body.dynamic && body.rigid && body.rigid.get() != removed && !body.held &&
        body.rigid->getActivationState() == ISLAND_SLEEPING)
      Hold(body);
  changed_ = true;
}

// A held body has no mass for the solver (Bullet then also marks it static); its own mass comes
// back with the release.
void PhysicsWorld::Hold(Body& body) {
  btRigidBody* r = body.rigid.get();
  body.heldMass = r->getInvMass() > 0 ? 1 / r->getInvMass() : 0;
  body.heldInertia = FromBt(r->getLocalInertia());
  r->setMassProps(0, btVector3(0, 0, 0));
  r->updateInertiaTensor();
  body.held = true;
}

void PhysicsWorld::Release(Body& body) {
  if (!body.held) return;
  btRigidBody* r = body.rigid.get();
  r->setMassProps(body.heldMass, ToBt(body.heldInertia));
  r->updateInertiaTensor();
  body.held = false;
}

// Holds end once nothing else moves (or at once for a body that something woke).
void PhysicsWorld::ReleaseWhenSettled() {
  bool holding = false, moving = false;
  for (auto& [slot, body] : bodies_) {
    if (!body.rigid || !body.dynamic) continue;
    if (body.held && body.rigid->getActivationState() != ISLAND_SLEEPING) Release(body);
    if (body.held)
      holding = true;
    else
      moving = moving || body.rigid->isActive();
  }
  if (!holding || moving) return;
  for (auto& [slot, body] : bodies_)
    if (body.held) Release(body);
}

int PhysicsWorld::heldCount() const {
  int n = 0;
  for (const auto& [slot, body] : bodies_) n += body.held;
  return n;
}

void PhysicsWorld::Rebuild(Body& body) {
  engine::Node* node = body.node.get();
  engine::Rigidbody* rb = nullptr;
  if (auto* r = node->GetBehaviour<engine::Rigidbody>(); r && r->isActiveAndEnabled()) rb = r;
  std::vector<engine::Collider*> colliders;
  for (auto* c : node->GetBehaviours<engine::Collider>())
    if (c->isActiveAndEnabled()) colliders.push_back(c);

  btVector3 linear(0, 0, 0), angular(0, 0, 0);
  bool hadDynamic = body.rigid && body.dynamic;
  if (hadDynamic) {
    linear = body.rigid->getLinearVelocity();
    angular = body.rigid->getAngularVelocity();
  }
  RemoveRigid(body);
  if (!rb && colliders.empty()) return;

  body.scale = node->lossyScale();
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<engine::Collider*> used;
  std::vector<btTransform> offsets;
  for (auto* c : colliders) {
    if (auto s = MakeShape(*c, body.scale)) {
      shapes.push_back(std::move(s));
      used.push_back(c);
      offsets.emplace_back(btQuaternion::getIdentity(),
                           ToBt(engine::Scale(c->center(), body.scale)));
    }
  }
  btCollisionShape* shape = nullptr;
  if (shapes.empty()) {
    shapes.push_back(std::make_unique<btEmptyShape>());
  } else if (shapes.size() > 1 || !(used[0]->center() == engine::Vec3{})) {
    auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(shapes.size()));
    for (size_t i = 0; i < shapes.size(); ++i) compound->addChildShape(offsets[i], shapes[i].get());
    shapes.push_back(std::move(compound));
  }
  shape = shapes.back().get();

  body.dynamic = rb && !rb->isKinematic();
  body.useGravity = rb && rb->useGravity();
  float mass = body.dynamic ? std::max(rb->mass(), 0.001f) : 0.0f;
  btVector3 inertia(0, 0, 0);
  if (body.dynamic && !used.empty()) shape->calculateLocalInertia(mass, inertia);
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
  info.m_startWorldTransform = ToBt(node->position(), node->rotation());
  if (!used.empty()) {
    info.m_friction = used[0]->friction();
    info.m_restitution = used[0]->restitution();
  }
  if (rb) {
    info.m_linearDamping = std::clamp(rb->drag(), 0.0f, 1.0f);
    info.m_angularDamping = std::clamp(rb->angularDrag(), 0.0f, 1.0f);
    info.m_linearSleepingThreshold = rb->sleepThreshold();
    info.m_angularSleepingThreshold = rb->sleepThreshold() * 1.25f;
  }
  body.rigid = std::make_unique<btRigidBody>(info);
  body.shapes = std::move(shapes);
  body.colliders = std::move(used);
  btRigidBody* r = body.rigid.get();
  r->setUserPointer(&body);
  // A user index of -1 marks a body that rays never hit (no colliders).
  r->setUserIndex(body.colliders.empty() ? -1 : 0);
  if (body.colliders.empty())
    r->setCollisionFlags(r->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  if (rb && rb->isKinematic()) {
    r->setCollisionFlags(r->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    r->setActivationState(DISABLE_DEACTIVATION);
  }
  if (body.dynamic && !body.useGravity) r->setFlags(r->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  if (body.dynamic && !body.colliders.empty()) EnableContinuousCollision(*r);
  world_->addRigidBody(r);
  if (body.dynamic) {
    r->setGravity(body.useGravity ? ToBt(gravity_) : btVector3(0, 0, 0));
    if (hadDynamic) {
      r->setLinearVelocity(linear);
      r->setAngularVelocity(angular);
    }
    r->activate(true);
  }
  SeeNode(body);
}

void PhysicsWorld::SeeNode(Body& body) {
  const engine::Node* node = body.node.get();
  body.seenVersion = node->transformVersion();
  body.seenPosition = node->position();
  body.seenRotation = node->rotation();
}

void PhysicsWorld::PullMovedNodes() {
  std::vector<uint32_t> gone;
  for (auto& [slot, body] : bodies_) {
    engine::Node* node = body.node.get();
    if (!node) {
      gone.push_back(slot);
      continue;
    }
    uint32_t version = node->transformVersion();
    if (version == body.seenVersion || !body.rigid) continue;
    body.seenVersion = version;
    if (!SameScale(node->lossyScale(), body.scale)) {
      Rebuild(body);
      changed_ = true;
      continue;
    }
    const engine::Vec3 position = node->position();
    const engine::Quat rotation = node->rotation();
    // Only a pose that really changed moves the body (and wakes it): the whole pile shares a
    // parent, and a piece leaving it touches every sibling's transform without moving any.
    if (position == body.seenPosition && rotation == body.seenRotation) continue;
    body.seenPosition = position;
    body.seenRotation = rotation;
    btTransform t = ToBt(position, rotation);
    btRigidBody* r = body.rigid.get();
    r->setWorldTransform(t);
    r->setInterpolationWorldTransform(t);
    if (body.dynamic) r->activate(true);
    world_->updateSingleAabb(r);
    // A body that nothing can touch (no collider, not simulated: a piece flying to the tray or
    // spinning in it) moves without a step; rays skip it too.
    if (body.dynamic || !body.colliders.empty()) changed_ = true;
  }
  for (uint32_t slot : gone) {
    RemoveRigid(bodies_[slot]);
    bodies_.erase(slot);
    changed_ = true;
  }
}

bool PhysicsWorld::AnythingAwake() const {
  for (const auto& [slot, body] : bodies_)
    if (body.dynamic && body.rigid && body.rigid->isActive()) return true;
  return false;
}

void PhysicsWorld::PushBodies() {
  for (auto& [slot, body] : bodies_) {
    if (!body.dynamic || !body.rigid || !body.rigid->isActive()) continue;
    ++awakeBodySteps_;
    engine::Node* node = body.node.get();
    if (!node) continue;
    const btTransform& t = body.rigid->getWorldTransform();
    btQuaternion q = t.getRotation();
    node->SetPositionAndRotation(FromBt(t.getOrigin()), engine::Quat(q.x(), q.y(), q.z(), q.w()));
    SeeNode(body);
  }
}

void PhysicsWorld::Step(float dt) {
  FlushDirty();
  PullMovedNodes();
  if (!changed_ && !AnythingAwake()) {
    ++stepsSkipped_;
    return;
  }
  changed_ = false;
  ReleaseWhenSettled();  // a held body that something woke takes part in this step
  world_->stepSimulation(dt, 0, dt);
  PushBodies();
  ReleaseWhenSettled();
  ++stepsRun_;
}

btRigidBody* PhysicsWorld::BodyOf(const engine::Node* node) {
  if (!node) return nullptr;
  FlushDirty();
  auto it = bodies_.find(node->slot());
  if (it == bodies_.end() || !(it->second.node == node)) return nullptr;
  return it->second.rigid.get();
}

std::optional<engine::RaycastHit> PhysicsWorld::Raycast(const engine::Ray& ray, float maxDistance,
                                                        uint32_t layerMask) {
  if (!(maxDistance > 0)) return std::nullopt;
  FlushDirty();
  PullMovedNodes();
  engine::Vec3 dir = ray.direction.Normalized();
  if (dir.SqrLength() == 0) return std::nullopt;
  maxDistance = std::min(maxDistance, 1e6f);
  btVector3 from = ToBt(ray.origin), to = ToBt(ray.origin + dir * maxDistance);
  LayerRayCallback cb(from, to, layerMask);
  world_->rayTest(from, to, cb);
  if (!cb.hasHit()) return std::nullopt;
  auto* body = static_cast<Body*>(cb.m_collisionObject->getUserPointer());
  if (!body || !body->node) return std::nullopt;
  engine::RaycastHit hit;
  hit.node = body->node.get();
  int child =
      body->colliders.size() > 1 ? std::clamp(cb.child, 0, int(body->colliders.size()) - 1) : 0;
  hit.collider = body->colliders.empty() ? nullptr : body->colliders[child];
  hit.point = FromBt(cb.m_hitPointWorld);
  hit.normal = FromBt(cb.m_hitNormalWorld).Normalized();
  hit.distance = cb.m_closestHitFraction * maxDistance;
  return hit;
}

}  // namespace rt
