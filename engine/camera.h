// engine/camera.h: perspective cameras, screen-point rays and the main camera.
//
// Rules:
// - Screen coordinates are pixels of engine::Screen with the origin at the top-left, as in
//   engine::Input. Screen points carry a depth in `z`: world units in front of the camera.
// - A camera looks along its node's +Z; the projection uses the screen's aspect ratio.
// - `Camera::main()` is the enabled camera marked `main` (the first one enabled wins); null when
//   there is none. UI cameras (`isUICamera`) draw the canvas only and never render the 3D world.
#pragma once

#include "engine/behaviour.h"
#include "engine/math.h"

namespace engine {

struct Ray {
  Vec3 origin{};
  Vec3 direction{0, 0, 1};  // unit length
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Behaviour {
 public:
  static Camera* main();

  float fieldOfView = 60;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000;
  Color clearColor{0.53f, 0.75f, 0.95f, 1};
  int depth = 0;  // cameras draw in increasing depth
  bool isMain = false;
  bool isUICamera = false;

  // The ray from the camera through a screen pixel, starting on the near plane.
  Ray ScreenPointToRay(Vec2 screen) const;
  // x, y: screen pixels; z: distance in front of the camera along its forward axis.
  Vec3 WorldToScreenPoint(Vec3 world) const;
  // Inverse of WorldToScreenPoint: z is the distance in front of the camera.
  Vec3 ScreenToWorldPoint(Vec3 screen) const;

  Mat4 viewMatrix() const;
  Mat4 projectionMatrix() const;  // for the current screen aspect
  Mat4 projectionMatrix(float aspect) const;

  void Reflect(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
