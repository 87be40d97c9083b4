// engine/physics.h: rigid bodies, colliders and ray casts.
//
// Rules:
// - A node with enabled colliders and no Rigidbody is a static body (platforms, blockers).
//   A Rigidbody makes the node's colliders one dynamic (or kinematic) body. Colliders belong to
//   the body of their own node; colliders on child nodes make bodies of their own.
// - One physics step per engine fixed step (0.02 s). After each step the nodes of moving bodies
//   take the bodies' positions and rotations. A node moved by game code moves its body (a
//   dynamic body is woken there); a scale change rescales its colliders.
// - Disabled colliders, colliders on inactive nodes and removed bodies take part in nothing,
//   ray casts included. A Rigidbody without colliders moves but is never hit.
// - A world whose bodies all sleep and that nothing changed is not stepped.
// - Main thread only. Everything here is harmless (and answers zero or nothing) when the
//   engine runs without the physics module.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/behaviour.h"
#include "engine/camera.h"
#include "engine/layers.h"
#include "engine/math.h"

namespace engine {

class Node;
class Collider;

class Rigidbody : public Behaviour {
 public:
  float mass() const { return mass_; }
  void SetMass(float mass);  // <= 0 is taken as 0.001
  bool isKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool kinematic);  // a kinematic body follows its node and pushes others
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool use);
  float drag() const { return drag_; }  // linear damping, 0..1
  void SetDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);
  // Speed (m/s; rad/s for turning at 1.25 times it) below which a body may fall asleep.
  float sleepThreshold() const { return sleepThreshold_; }
  void SetSleepThreshold(float threshold);

  Vec3 velocity() const;
  void SetVelocity(Vec3 v);
  Vec3 angularVelocity() const;  // radians per second, world axes
  void SetAngularVelocity(Vec3 w);
  void AddForce(Vec3 force);  // for the next step, world space
  void AddImpulse(Vec3 impulse);
  void Sleep();
  void WakeUp();
  bool isSleeping() const;

  void Reflect(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  float mass_ = 1;
  bool isKinematic_ = false;
  bool useGravity_ = true;
  float drag_ = 0.1f;
  float angularDrag_ = 0.1f;
  float sleepThreshold_ = 0.8f;
};

// Base of the collider shapes: `center` is in the node's local space, scaled with the node.
class Collider : public Behaviour {
 public:
  Vec3 center() const { return center_; }
  void SetCenter(Vec3 c);
  float friction() const { return friction_; }
  void SetFriction(float f);
  float restitution() const { return restitution_; }
  void SetRestitution(float r);
  // The Rigidbody whose body this collider is part of; null for a static collider.
  Rigidbody* attachedRigidbody() const;

  void Reflect(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  void Changed();  // shape parameters changed: the body is rebuilt before its next use

 private:
  Vec3 center_{};
  float friction_ = 0.5f;
  float restitution_ = 0;
};

class BoxCollider : public Collider {
 public:
  Vec3 size() const { return size_; }
  void SetSize(Vec3 s);
  void Reflect(Fields& f) override;

 private:
  Vec3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
 public:
  float radius() const { return radius_; }
  void SetRadius(float r);
  void Reflect(Fields& f) override;

 private:
  float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
 public:
  float radius() const { return radius_; }
  void SetRadius(float r);
  float height() const { return height_; }  // end to end, caps included
  void SetHeight(float h);
  int direction() const { return direction_; }  // axis: 0 x, 1 y, 2 z
  void SetDirection(int axis);
  void Reflect(Fields& f) override;

 private:
  float radius_ = 0.5f;
  float height_ = 2;
  int direction_ = 1;
};

// A convex hull around points in the node's local space. Without points, the vertices of
// `mesh` ("Meshes/x.glb" or "builtin:..."), or else of the node's MeshRenderer mesh, are used.
// Fewer than four points give no shape (logged).
class HullCollider : public Collider {
 public:
  const std::vector<Vec3>& points() const { return points_; }
  void SetPoints(std::vector<Vec3> points);
  const std::string& mesh() const { return mesh_; }
  void SetMesh(std::string meshPath);
  void Reflect(Fields& f) override;

 private:
  std::vector<Vec3> points_;
  std::string mesh_;
};

struct RaycastHit {
  Node* node = nullptr;  // the collider's node (valid until the end of the frame)
  Collider* collider = nullptr;
  Vec3 point{};
  Vec3 normal{};
  float distance = 0;
};

class Physics {
 public:
  // The nearest enabled collider that the ray meets within `maxDistance`, on a layer in
  // `layerMask`.
  static std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance,
                                           uint32_t layerMask = Layers::kAll);
  static Vec3 gravity();
  static void SetGravity(Vec3 g);  // default (0, -9.81, 0)
};

}  // namespace engine
