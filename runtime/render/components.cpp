// The render components: they describe what to draw; the renderer reads them when drawing.
#include <cmath>

#include "engine/camera.h"
#include "engine/fields.h"
#include "engine/node.h"
#include "engine/registry.h"
#include "engine/render.h"
#include "runtime/render/render_lists.h"

namespace rt {
// Each list is a function-local static, built at its first use, so it exists however early a
// component is enabled.
EnabledList<engine::Camera>& EnabledCameras() {
  static EnabledList<engine::Camera> list;
  return list;
}
EnabledList<engine::MeshRenderer>& EnabledMeshes() {
  static EnabledList<engine::MeshRenderer> list;
  return list;
}
EnabledList<engine::Light>& EnabledLights() {
  static EnabledList<engine::Light> list;
  return list;
}
EnabledList<engine::Environment>& EnabledEnvironments() {
  static EnabledList<engine::Environment> list;
  return list;
}
EnabledList<engine::OutlineHighlight>& EnabledOutlines() {
  static EnabledList<engine::OutlineHighlight> list;
  return list;
}
}  // namespace rt

namespace engine {

void MeshRenderer::Reflect(Fields& f) {
  f("mesh", mesh);
  f("color", color);
  f("texture", texture);
  f("castShadows", castShadows);
  f("receiveShadows", receiveShadows);
}
// Add and Remove must stay paired: a component left in the list would still count as enabled.
void MeshRenderer::OnEnable() { rt::EnabledMeshes().Add(this); }
void MeshRenderer::OnDisable() { rt::EnabledMeshes().Remove(this); }

void Light::Reflect(Fields& f) {
  // "type" in a template names the component itself, so the light's kind has its own key.
  f("lightType", type);
  f("color", color);
  f("intensity", intensity);
  f("castShadows", castShadows);
  f("range", range);
}
void Light::OnEnable() { rt::EnabledLights().Add(this); }
void Light::OnDisable() { rt::EnabledLights().Remove(this); }

void Environment::Reflect(Fields& f) {
  f("skyColor", skyColor);
  f("groundColor", groundColor);
  f("ambientIntensity", ambientIntensity);
  f("rimColor", rimColor);
  f("rimIntensity", rimIntensity);
}
void Environment::OnEnable() { rt::EnabledEnvironments().Add(this); }
void Environment::OnDisable() { rt::EnabledEnvironments().Remove(this); }

Color OutlineHighlight::ColorAt(double time) const {
  // A zero, negative or NaN speed gives the steady colour.
  if (!flashing || !(flashSpeed > 0)) return color;
  // The phase is kept in double and cut to its fraction, so long running times do not make the
  // flash jerky. With flashSpeed 2, time 0.25 gives phase 0.5 and t = 1, the full flashColor; time
  // 0.5 is back at color.
  double phase = time * static_cast<double>(flashSpeed);
  float t =
      static_cast<float>(0.5 - 0.5 * std::cos(2 * 3.14159265358979 * (phase - std::floor(phase))));
  return Lerp(color, flashColor, t);
}
void OutlineHighlight::Reflect(Fields& f) {
  f("color", color);
  f("width", width);
  f("flashing", flashing);
  f("flashSpeed", flashSpeed);
  f("flashColor", flashColor);
}
void OutlineHighlight::OnEnable() { rt::EnabledOutlines().Add(this); }
void OutlineHighlight::OnDisable() { rt::EnabledOutlines().Remove(this); }

namespace {
// Reuses the node's highlight when it has one, so repeated calls do not stack outlines, and
// switches it on again after a Clear. Null for a null node.
OutlineHighlight* Ensure(Node* node) {
  if (!node) return nullptr;
  auto* h = node->GetBehaviour<OutlineHighlight>();
  if (!h) h = node->AddBehaviour<OutlineHighlight>();
  h->SetEnabled(true);
  return h;
}
}  // namespace

void Outline::Set(Node* node, Color color, float width) {
  if (auto* h = Ensure(node)) {
    h->color = color;
    h->width = width;
    // Ends a flash started earlier; its speed and second colour stay stored but unused.
    h->flashing = false;
  }
}
void Outline::Flash(Node* node, Color color, float period) {
  if (auto* h = Ensure(node)) {
    h->color = color;
    // The flash fades between the given colour and the same colour at alpha 0.15. The width is
    // left as it was.
    h->flashColor = Color(color.r, color.g, color.b, 0.15f);
    h->flashing = true;
    // Period is the length of one cycle and flashSpeed its inverse: 0.5 gives 2. A period of zero
    // or less also falls back to 2.
    h->flashSpeed = period > 0 ? 1.0f / period : 2.0f;
  }
}
void Outline::Clear(Node* node) {
  // Switched off rather than removed: the behaviour may be a game's own highlight subclass.
  if (!node) return;
  for (auto* h : node->GetBehaviours<OutlineHighlight>()) h->SetEnabled(false);
}

ENGINE_REGISTER_BEHAVIOUR(MeshRenderer, "MeshRenderer");
ENGINE_REGISTER_BEHAVIOUR(Light, "Light");
ENGINE_REGISTER_BEHAVIOUR(Environment, "Environment");
ENGINE_REGISTER_BEHAVIOUR(OutlineHighlight, "OutlineHighlight");

}  // namespace engine
