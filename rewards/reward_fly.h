// rewards/reward_fly.h: the reward fly effect: a few icons drop into place at the source, then
// fly one after another to the target and vanish there.
//
// Rules:
// - The behaviour sits on the template "HD_Fly" and lives in the pool "UIPool"; it returns
//   itself to the pool `DelayTime` seconds after each spawn, wherever the flight is.
// - Every spawn resets the icons (scale 1, rest positions), so a recycled node plays again.
// - Recycling stops the routine, the pending recycle and every tween of the node and its icons,
//   so nothing moves a node that is back in the pool.
#pragma once

#include <vector>

#include "engine/behaviour.h"
#include "engine/math.h"

namespace engine {
class Node;
}

class HD_FlyCtrl : public engine::Behaviour {
 public:
  static constexpr const char* kTemplate = "HD_Fly";
  static constexpr const char* kPool = "UIPool";
  static constexpr float kDropHeight = 2;
  static constexpr float kDropTime = 0.3f;
  static constexpr float kFlightTime = 0.5f;
  static constexpr float kIconInterval = 0.15f;

  float DelayTime = 2;
  std::vector<engine::Vec3> vector3s;
  engine::Vec3 posEnd{};

  // Spawns the effect from the pool under `parent` and plays it from `pos1` to `pos2` (world
  // positions); null when the template is missing.
  static HD_FlyCtrl* Spawn(engine::Node* parent, engine::Vec3 pos1, engine::Vec3 pos2);

  void Fly(engine::Vec3 pos1, engine::Vec3 pos2);
  void Recycle();

  void Reflect(engine::Fields& f) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Routine __Fly();
  void StopAll();
};
