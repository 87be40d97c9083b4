// board/object_motion.h: decorations that spin (RotationFloat, RotateCol) and bob (RotationFloat).
#pragma once

#include "engine/behaviour.h"
#include "engine/math.h"

// Turns about its own axes by rotationAngle * rotationSpeed degrees a second; when floating, bobs
// by flooatRadius around the height it woke at, moving its phase by perRadian each frame.
class RotationFloat : public engine::Behaviour {
 public:
  bool isRotate = true;
  engine::Vec3 rotationAngle{0, -10, 0};
  float rotationSpeed = 5;
  bool isFloat = false;
  float flooatRadius = 0.2f;
  float radian = 0;
  float perRadian = 0.03f;
  engine::Vec3 oldPos{};

  void Awake() override;
  void Update() override;
  void Reflect(engine::Fields& f) override;
};

enum class Zhou { x = 0, y = 1, z = 2 };

// Turns rotateSpeed degrees a second about one axis, of the world or of its own.
class RotateCol : public engine::Behaviour {
 public:
  int rotateSpeed = 30;
  Zhou zhou = Zhou::z;
  bool isWorld = true;

  void Update() override;
  void Reflect(engine::Fields& f) override;
};
