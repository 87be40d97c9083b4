// The physics module: one Bullet step per engine fixed step.
#include <memory>

#include "engine/physics.h"
#include "runtime/core/engine.h"
#include "runtime/core/module.h"
#include "runtime/physics/physics_world.h"

namespace rt {
namespace {

class PhysicsModule final : public Module {
 public:
  const char* name() const override { return "physics"; }
  void FixedStep(float dt) override { world_.Step(dt); }

 private:
  // Its constructor makes it the world that PhysicsWorld::Get returns and its destructor clears
  // that again, so the functions below must cope with null outside the module's lifetime.
  PhysicsWorld world_;
};

}  // namespace

RT_REGISTER_MODULE(Physics, 300, [](Engine&) { return std::make_unique<PhysicsModule>(); });

}  // namespace rt

namespace engine {

std::optional<RaycastHit> Physics::Raycast(const Ray& ray, float maxDistance, uint32_t layerMask) {
  auto* w = rt::PhysicsWorld::Get();
  return w ? w->Raycast(ray, maxDistance, layerMask) : std::nullopt;
}
Vec3 Physics::gravity() {
  auto* w = rt::PhysicsWorld::Get();
  return w ? w->gravity() : Vec3{0, -9.81f, 0};
}
// Without a world the value is dropped, and gravity() goes on returning its default of -9.81 on y.
void Physics::SetGravity(Vec3 g) {
  if (auto* w = rt::PhysicsWorld::Get()) w->SetGravity(g);
}

}  // namespace engine
