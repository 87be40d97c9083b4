// Cameras: projection math and the main-camera lookup. Works headless (no GL needed).
#include "engine/camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/fields.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/registry.h"
#include "runtime/render/render_lists.h"

namespace engine {

namespace {
float Aspect() {
  // Sizes are held to at least 1, so an empty window does not divide by zero.
  int w = std::max(1, Screen::width()), h = std::max(1, Screen::height());
  return static_cast<float>(w) / static_cast<float>(h);
}
// Camera-local direction (not normalised, z = 1) through a screen pixel.
Vec3 LocalDirection(const Camera& cam, Vec2 screen) {
  float w = static_cast<float>(std::max(1, Screen::width()));
  float h = static_cast<float>(std::max(1, Screen::height()));
  // Pixel rows grow downwards and camera y upwards, hence the flipped sign: in an 800 x 600 window
  // pixel (0, 0) gives (-1, 1) and (400, 300) gives (0, 0).
  float ndcX = 2 * screen.x / w - 1, ndcY = 1 - 2 * screen.y / h;
  float t = std::tan(cam.fieldOfView * kDeg2Rad * 0.5f);
  return {ndcX * t * (w / h), ndcY * t, 1};
}
}  // namespace

// The first match in list order wins; the result is null when no enabled camera qualifies.
Camera* Camera::main() {
  for (Camera* c : rt::EnabledCameras().items())
    if (c->isMain && !c->isUICamera) return c;
  return nullptr;
}

Mat4 Camera::viewMatrix() const { return Mat4::View(node()->position(), node()->rotation()); }
Mat4 Camera::projectionMatrix() const { return projectionMatrix(Aspect()); }
Mat4 Camera::projectionMatrix(float aspect) const {
  return Mat4::Perspective(fieldOfView, aspect, nearClip, farClip);
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
  Vec3 local = LocalDirection(*this, screen);
  Quat rot = node()->rotation();
  Ray r;
  r.direction = (rot * local).Normalized();
  // The local direction has z = 1, so scaling it by nearClip puts the origin on the near plane.
  // The normalised direction would fall short of it away from the centre.
  r.origin = node()->position() + rot * (local * nearClip);
  return r;
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  // For a unit quaternion the conjugate is the inverse, so this turns world space into camera
  // space.
  Vec3 local = node()->rotation().Conjugate() * (world - node()->position());
  float w = static_cast<float>(std::max(1, Screen::width()));
  float h = static_cast<float>(std::max(1, Screen::height()));
  float t = std::tan(fieldOfView * kDeg2Rad * 0.5f);
  // Points on the camera plane have no projection; keep them finite.
  float z = std::fabs(local.z) < 1e-6f ? (local.z < 0 ? -1e-6f : 1e-6f) : local.z;
  float ndcX = local.x / (z * t * (w / h)), ndcY = local.y / (z * t);
  // z is the signed depth in front of the camera, negative behind it, and is what
  // ScreenToWorldPoint expects back.
  return {(ndcX * 0.5f + 0.5f) * w, (0.5f - ndcY * 0.5f) * h, local.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  // With z = 1 in the direction, multiplying by the depth lands exactly on that depth plane, not
  // at that distance along the ray.
  Vec3 local = LocalDirection(*this, {screen.x, screen.y}) * screen.z;
  return node()->position() + node()->rotation() * local;
}

void Camera::Reflect(Fields& f) {
  f("fieldOfView", fieldOfView);
  f("nearClip", nearClip);
  f("farClip", farClip);
  f("clearColor", clearColor);
  f("depth", depth);
  f("main", isMain);
  f("isUICamera", isUICamera);
}

void Camera::OnEnable() { rt::EnabledCameras().Add(this); }
void Camera::OnDisable() { rt::EnabledCameras().Remove(this); }

ENGINE_REGISTER_BEHAVIOUR(Camera, "Camera");

}  // namespace engine
