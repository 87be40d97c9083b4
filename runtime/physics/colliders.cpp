// Collider behaviours: shape parameters; PhysicsWorld turns them into Bullet shapes.
#include "engine/fields.h"
#include "engine/node.h"
#include "engine/physics.h"
#include "engine/registry.h"
#include "runtime/physics/physics_world.h"

namespace engine {

// Only marks the node; PhysicsWorld rebuilds the body at its next step, raycast or body lookup, so
// several setters in a row cost one rebuild.
void Collider::Changed() {
  if (auto* w = rt::PhysicsWorld::Get()) w->MarkDirty(node());
}
void Collider::SetCenter(Vec3 c) {
  center_ = c;
  Changed();
}
void Collider::SetFriction(float f) {
  friction_ = f;
  Changed();
}
void Collider::SetRestitution(float r) {
  restitution_ = r;
  Changed();
}
// Looks on the collider's own node only and ignores a disabled Rigidbody, as the rebuild does.
Rigidbody* Collider::attachedRigidbody() const {
  Rigidbody* rb = node() ? node()->GetBehaviour<Rigidbody>() : nullptr;
  return rb && rb->isActiveAndEnabled() ? rb : nullptr;
}
void Collider::Reflect(Fields& f) {
  f("center", center_);
  f("friction", friction_);
  f("restitution", restitution_);
  // Derived classes read their own fields after this call, which works because the rebuild is
  // deferred.
  if (f.reading()) Changed();
}
// The rebuild gathers only active, enabled colliders, so the same mark serves to add and to remove
// a shape.
void Collider::OnEnable() { Changed(); }
void Collider::OnDisable() { Changed(); }
void Collider::OnDestroy() { Changed(); }

void BoxCollider::SetSize(Vec3 s) {
  size_ = s;
  Changed();
}
void BoxCollider::Reflect(Fields& f) {
  Collider::Reflect(f);
  f("size", size_);
}

void SphereCollider::SetRadius(float r) {
  radius_ = r;
  Changed();
}
void SphereCollider::Reflect(Fields& f) {
  Collider::Reflect(f);
  f("radius", radius_);
}

void CapsuleCollider::SetRadius(float r) {
  radius_ = r;
  Changed();
}
// The height includes both round ends: at scale 1, height 2 with radius 0.5 leaves a straight part
// of 1.
void CapsuleCollider::SetHeight(float h) {
  height_ = h;
  Changed();
}
void CapsuleCollider::SetDirection(int axis) {
  direction_ = axis;
  Changed();
}
void CapsuleCollider::Reflect(Fields& f) {
  Collider::Reflect(f);
  f("radius", radius_);
  f("height", height_);
  f("direction", direction_);
}

// Points take precedence over the mesh, which is used only while the list is empty.
void HullCollider::SetPoints(std::vector<Vec3> points) {
  points_ = std::move(points);
  Changed();
}
void HullCollider::SetMesh(std::string meshPath) {
  mesh_ = std::move(meshPath);
  Changed();
}
void HullCollider::Reflect(Fields& f) {
  Collider::Reflect(f);
  f("points", points_);
  f("mesh", mesh_);
}

ENGINE_REGISTER_BEHAVIOUR(BoxCollider, "BoxCollider");
ENGINE_REGISTER_BEHAVIOUR(SphereCollider, "SphereCollider");
ENGINE_REGISTER_BEHAVIOUR(CapsuleCollider, "CapsuleCollider");
ENGINE_REGISTER_BEHAVIOUR(HullCollider, "HullCollider");

}  // namespace engine
