/*
 * Animates board objects and decorations by writing to their nodes, either each frame from Update
 * or through a tween. The spinners turn by an angle scaled by frame time, while the burst and the
 * fall reveal work out a progress from 0 to 1 that one method turns into transforms. ArcPoint
 * holds the flight's maths and FlyArc feeds it eased time. Flights, shadows and the reveal act on
 * child 0, the visual part, and skip that work when it is missing.
 */
#include "board/object_motion.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/fields.h"
#include "engine/node.h"
#include "engine/physics.h"
#include "engine/registry.h"
#include "engine/render.h"
#include "engine/time.h"

ENGINE_REGISTER_BEHAVIOUR(RotationFloat, "RotationFloat");
ENGINE_REGISTER_BEHAVIOUR(RotateCol, "RotateCol");
ENGINE_REGISTER_BEHAVIOUR(MergeBurst, "MergeBurst");
ENGINE_REGISTER_BEHAVIOUR(FallReveal, "FallReveal");

using engine::Vec3;

// The bob takes x, y and z from this position, so while floating any later move of the node is
// overwritten.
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
  // Multiplying the turn on the left spins about the world's axis, on the right about the node's
  // own, so the order matters.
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

void MergeBurst::Reflect(engine::Fields& f) {
  f("duration", duration);
  f("rise", rise);
  f("spread", spread);
}

void MergeBurst::Capture() {
  captured_ = true;
  engine::Node* root = node();
  for (int i = 0; i < root->childCount(); ++i) {
    engine::Node* part = root->GetChild(i);
    if (part->name() == "Ring") {
      ring_ = part;
      ringScale_ = part->localScale();
      continue;
    }
    for (int k = 0; k < part->childCount(); ++k) {
      engine::Node* flyer = part->GetChild(k);
      flyers_.push_back({flyer, flyer->localPosition(), flyer->localScale()});
    }
  }
}

void MergeBurst::OnEnable() {
  // Captured only once, because Apply overwrites these transforms: a capture after a finished
  // burst would take zero scales as the home values.
  if (!captured_) Capture();
  elapsed_ = 0;
  Apply(0);
}

void MergeBurst::Update() {
  // The frame that passes `duration` still applies t = 1, so the parts reach zero scale before
  // this returns early.
  if (elapsed_ > duration) return;
  elapsed_ += engine::Time::deltaTime();
  Apply(std::min(1.0f, elapsed_ / std::max(duration, 1e-3f)));
}

void MergeBurst::Apply(float t) {
  // The ring flashes open in the first fifth, then closes to nothing; a zero scale hides it.
  if (ring_) {
    float open = engine::Evaluate(engine::Ease::OutBack, std::min(1.0f, t / 0.2f));
    float close = t < 0.2f ? 1 : 1 - engine::Evaluate(engine::Ease::InQuad, (t - 0.2f) / 0.8f);
    // At t = 0.2 the ring is 0.3 + 1.2 = 1.5 times its captured scale; at t = 1 `close` is 0.
    ring_->SetLocalScale(ringScale_ * (0.3f + 1.2f * open) * close);
    ring_->SetLocalPosition({0, 0.1f + rise * 0.5f * t, 0});
  }
  float out = engine::Evaluate(engine::Ease::OutCubic, t);
  float size = t < 0.3f ? engine::Evaluate(engine::Ease::OutBack, t / 0.3f)
                        : 1 - engine::Evaluate(engine::Ease::InQuad, (t - 0.3f) / 0.7f);
  for (Part& p : flyers_) {
    Vec3 flat{p.home.x, 0, p.home.z};
    Vec3 pos = flat * (0.25f + spread * out);
    pos.y = p.home.y + rise * out;
    p.node->SetLocalPosition(pos);
    p.node->SetLocalScale(p.scale * std::max(0.0f, size));
  }
}

Vec3 ArcPoint(Vec3 from, const ArcFlight& f, float t) {
  // A quadratic curve whose control point sits above the point `apex` of the way, high enough
  // that the curve's top clears the higher end by `lift`.
  Vec3 mid = engine::Lerp(from, f.to, f.apex);
  mid.x *= 1 - f.inward;
  float top = std::max(from.y, f.to.y) + f.lift;
  // At t = 0.5 the curve is a quarter of each end plus half of `mid`, so this puts it exactly at
  // `top`: with ends at 0 and 1 and lift 2.5, top is 3.5, mid.y is 6.5 and the midpoint is 3.25 +
  // 0.25 = 3.5.
  mid.y = 2 * top - 0.5f * (from.y + f.to.y);
  float u = 1 - t;
  return from * (u * u) + mid * (2 * u * t) + f.to * (t * t);
}

engine::Tween FlyArc(engine::Node* obj, const ArcFlight& f) {
  if (!obj) return {};
  engine::Ref<engine::Node> ref = obj;
  auto from = std::make_shared<Vec3>();
  return engine::Tween::Custom(
      obj, f.duration, [ref, from] { *from = ref->position(); },
      [ref, from, f](float t) {
        ref->SetPosition(ArcPoint(*from, f, t));
        if (engine::Node* visual = ref->GetChild(0)) {
          visual->SetLocalRotation(engine::Slerp(f.visualFrom, f.visualTo, t));
          // The fourth power holds the pop back to the end: at t = 0.5 only a sixteenth of it
          // shows.
          float s = engine::Lerp(f.scaleFrom, f.scaleTo, t) * (1 + f.pop * t * t * t * t);
          visual->SetLocalScale({s, s, s});
        }
      });
}

// Leaning back a little towards the camera: a bigger face while it looks at the camera and no
// moment edge-on, yet its top never turns past level, so it never reads upside down.
engine::Quat TrayPose() { return engine::Quat::AngleAxis(90 - kTrayLean, Vec3::Right()); }

void SetCastsShadow(engine::Node* obj, bool casts) {
  engine::Node* visual = obj ? obj->GetChild(0) : nullptr;
  if (!visual) return;
  for (engine::MeshRenderer* r : visual->GetBehaviours<engine::MeshRenderer>())
    r->castShadows = casts;
}

void FallReveal::Start() { Update(); }

void FallReveal::Update() {
  if (done_) return;
  auto* body = node()->GetBehaviour<engine::Rigidbody>();
  float y = node()->position().y;
  if ((body && body->isKinematic()) || y <= fullBelow) {
    Finish();
    return;
  }
  // With the default limits, y = 4.75 gives 1.25 / 2.5 = 0.5, which Show eases to 0.75 and turns
  // into scale 0.825. Testing `hideAbove` first also avoids dividing by zero when both limits are
  // equal.
  Show(y >= hideAbove ? 0 : (hideAbove - y) / (hideAbove - fullBelow));
}

void FallReveal::Finish() {
  if (done_) return;
  Show(1);
  done_ = true;
  SetEnabled(false);
}

void FallReveal::Show(float size) {
  engine::Node* visual = node()->GetChild(0);
  if (!visual) return;
  for (engine::MeshRenderer* r : visual->GetBehaviours<engine::MeshRenderer>())
    r->SetEnabled(size > 0);
  float s = 0.3f + 0.7f * engine::Evaluate(engine::Ease::OutQuad, size);
  visual->SetLocalScale({s, s, s});
}
