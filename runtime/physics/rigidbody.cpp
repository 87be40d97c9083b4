// Rigidbody behaviour: settings live here, the body itself in PhysicsWorld.
#include <btBulletDynamicsCommon.h>

#include "engine/fields.h"
#include "engine/node.h"
#include "engine/physics.h"
#include "engine/registry.h"
#include "runtime/physics/physics_world.h"

namespace engine {

namespace {
// Without the physics module Get() is null and nothing is marked; the setting still stands in its
// field.
void Dirty(Node* node) {
  if (auto* w = rt::PhysicsWorld::Get()) w->MarkDirty(node);
}
// BodyOf applies pending changes first, so a velocity read or written right after a setter reaches
// the rebuilt body, not the one about to be replaced.
btRigidBody* BodyOf(const Node* node) {
  auto* w = rt::PhysicsWorld::Get();
  return w ? w->BodyOf(node) : nullptr;
}
void Touch() {
  if (auto* w = rt::PhysicsWorld::Get()) w->Touch();
}
Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
}  // namespace

void Rigidbody::SetMass(float mass) {
  // Zero, negative and NaN masses fail the test and become 0.001, because Bullet takes mass 0 to
  // mean a body that cannot move.
  mass_ = mass > 0 ? mass : 0.001f;
  Dirty(node());
}
void Rigidbody::SetIsKinematic(bool kinematic) {
  if (kinematic == isKinematic_) return;
  isKinematic_ = kinematic;
  Dirty(node());
}
void Rigidbody::SetUseGravity(bool use) {
  if (use == useGravity_) return;
  useGravity_ = use;
  Dirty(node());
}
void Rigidbody::SetDrag(float drag) {
  drag_ = drag;
  Dirty(node());
}
void Rigidbody::SetAngularDrag(float drag) {
  angularDrag_ = drag;
  Dirty(node());
}
void Rigidbody::SetSleepThreshold(float threshold) {
  sleepThreshold_ = threshold < 0 ? 0 : threshold;
  Dirty(node());
}

Vec3 Rigidbody::velocity() const {
  btRigidBody* b = BodyOf(node());
  return b ? FromBt(b->getLinearVelocity()) : Vec3{};
}
void Rigidbody::SetVelocity(Vec3 v) {
  if (btRigidBody* b = BodyOf(node())) {
    b->setLinearVelocity({v.x, v.y, v.z});
    // A zero velocity does not wake a sleeping body. Touch still runs, so the next step is not
    // skipped.
    if (v.SqrLength() > 0) b->activate(true);
    Touch();
  }
}
Vec3 Rigidbody::angularVelocity() const {
  btRigidBody* b = BodyOf(node());
  return b ? FromBt(b->getAngularVelocity()) : Vec3{};
}
void Rigidbody::SetAngularVelocity(Vec3 w) {
  if (btRigidBody* b = BodyOf(node())) {
    b->setAngularVelocity({w.x, w.y, w.z});
    if (w.SqrLength() > 0) b->activate(true);
    Touch();
  }
}
void Rigidbody::AddForce(Vec3 force) {
  if (btRigidBody* b = BodyOf(node()); b && !isKinematic_) {
    // A force builds up in Bullet until a step turns it into speed, whereas AddImpulse changes the
    // speed at once. Kinematic bodies ignore both.
    b->applyCentralForce({force.x, force.y, force.z});
    b->activate(true);
    Touch();
  }
}
void Rigidbody::AddImpulse(Vec3 impulse) {
  if (btRigidBody* b = BodyOf(node()); b && !isKinematic_) {
    b->applyCentralImpulse({impulse.x, impulse.y, impulse.z});
    b->activate(true);
    Touch();
  }
}
void Rigidbody::Sleep() {
  if (btRigidBody* b = BodyOf(node()); b && !isKinematic_) {
    // Speeds are cleared first, so a later wake-up does not resume the old motion.
    b->setLinearVelocity({0, 0, 0});
    b->setAngularVelocity({0, 0, 0});
    b->setActivationState(ISLAND_SLEEPING);
  }
}
void Rigidbody::WakeUp() {
  if (btRigidBody* b = BodyOf(node()); b && !isKinematic_) {
    b->activate(true);
    Touch();
  }
}
bool Rigidbody::isSleeping() const {
  btRigidBody* b = BodyOf(node());
  // A missing or kinematic body counts as not sleeping.
  return b && !isKinematic_ && !b->isActive();
}

void Rigidbody::Reflect(Fields& f) {
  f("mass", mass_);
  f("isKinematic", isKinematic_);
  f("useGravity", useGravity_);
  f("drag", drag_);
  f("angularDrag", angularDrag_);
  f("sleepThreshold", sleepThreshold_);
  if (f.reading()) {
    // Reading fills the fields directly, past the setters, so the mass floor and the dirty mark
    // are repeated here.
    if (!(mass_ > 0)) mass_ = 0.001f;
    Dirty(node());
  }
}
// Enabling, disabling and destroying all just mark the node; the lazy rebuild works out what body
// it should have.
void Rigidbody::OnEnable() { Dirty(node()); }
void Rigidbody::OnDisable() { Dirty(node()); }
void Rigidbody::OnDestroy() { Dirty(node()); }

ENGINE_REGISTER_BEHAVIOUR(Rigidbody, "Rigidbody");

}  // namespace engine
