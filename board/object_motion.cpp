#include "board/object_motion.h"

#include <cmath>

#include "engine/fields.h"
#include "engine/node.h"
#include "engine/registry.h"
#include "engine/time.h"

ENGINE_REGISTER_BEHAVIOUR(RotationFloat, "RotationFloat");
ENGINE_REGISTER_BEHAVIOUR(RotateCol, "RotateCol");

using engine::Vec3;

void RotationFloat::Awake() { oldPos = node()->localPosition(); }

void RotationFloat::Update() {
  if (isRotate) node()->Rotate(rotationAngle * (rotationSpeed * engine::Time::deltaTime()));
  if (isFloat) {
    radian += perRadian;  // per frame on purpose: the bob follows the frame rate
    node()->SetLocalPosition({oldPos.x, oldPos.y + std::cos(radian) * flooatRadius, oldPos.z});
  }
}

void RotationFloat::Reflect(engine::Fields& f) {
  f("isRotate", isRotate);
  f("rotationAngle", rotationAngle);
  f("rotationSpeed", rotationSpeed);
  f("isFloat", isFloat);
  f("flooatRadius", flooatRadius);
  f("radian", radian);
  f("perRadian", perRadian);
}

void RotateCol::Update() {
  Vec3 axis;
  switch (zhou) {
    case Zhou::x:
      axis = Vec3::Right();
      break;
    case Zhou::y:
      axis = Vec3::Up();
      break;
    case Zhou::z:
      axis = Vec3::Forward();
      break;
    default:
      return;  // an axis outside 0..2 turns nothing
  }
  float angle = float(rotateSpeed) * engine::Time::deltaTime();
  engine::Node* n = node();
  engine::Quat turn = engine::Quat::AngleAxis(angle, axis);
  if (isWorld)
    n->SetRotation(turn * n->rotation());
  else
    n->SetLocalRotation(n->localRotation() * turn);
}

void RotateCol::Reflect(engine::Fields& f) {
  f("rotateSpeed", rotateSpeed);
  f("zhou", zhou);
  f("isWorld", isWorld);
}
