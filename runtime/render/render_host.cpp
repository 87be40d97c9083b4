/*
 * Draws single frames on demand and reads them back as images, for screenshots and for rendering
 * into textures. Both go through RenderOnce, which prefers the registered window renderer and
 * otherwise builds an off-screen context and renderer on first use. That pair, or the failure to
 * make it, stays in one shared record until ReleaseOffscreen clears it.
 */
#include "runtime/render/render_host.h"

#include <memory>

#include "engine/input.h"
#include "engine/log.h"
#include "engine/render.h"
#include "runtime/render/gl_renderer.h"
#include "runtime/render/offscreen_context.h"

namespace rt {

namespace {
struct Offscreen {
  std::unique_ptr<OffscreenContext> context;
  std::unique_ptr<GlRenderer> renderer;
  bool gles = false;
  bool failed = false;  // remembered so a missing GL is not probed every call
  std::string error;
};
Offscreen& Off() {
  static Offscreen o;
  return o;
}
GlRenderer* windowRenderer = nullptr;

GlRenderer* OffscreenRenderer(std::string& error) {
  Offscreen& o = Off();
  // Another context may have become current since the last call, so the kept one is bound again
  // before its renderer is handed out.
  if (o.renderer) {
    if (!o.context->MakeCurrent()) {
      error = "cannot make the off-screen context current";
      return nullptr;
    }
    return o.renderer.get();
  }
  if (o.failed) {
    error = o.error;
    return nullptr;
  }
  o.context = OffscreenContext::Create(o.gles, o.error);
  if (o.context) o.renderer = GlRenderer::Create(&OffscreenContext::Proc, o.gles, o.error);
  // One check covers both failures: without a context the renderer was never created and is still
  // null.
  if (!o.renderer) {
    o.context.reset();
    o.failed = true;
    o.error = "no GL for off-screen rendering: " + o.error;
    engine::Log::Warning("[render] " + o.error);
    error = o.error;
    return nullptr;
  }
  engine::Log::Info("[render] off-screen renderer: " + o.renderer->description());
  return o.renderer.get();
}
}  // namespace

void SetWindowRenderer(GlRenderer* renderer) { windowRenderer = renderer; }
GlRenderer* WindowRenderer() { return windowRenderer; }

void SetOffscreenGles(bool gles) {
  Offscreen& o = Off();
  // After a failure even the same choice goes on, which clears the remembered error and lets the
  // next frame probe again.
  if (o.gles == gles && !o.failed) return;
  ReleaseOffscreen();
  o.gles = gles;
}

void ReleaseOffscreen() {
  Offscreen& o = Off();
  // GL objects are deleted in the current context, so the renderer goes first, with its own
  // context bound. The gles choice survives the release.
  if (o.renderer && o.context && o.context->MakeCurrent()) o.renderer.reset();
  o.renderer.reset();
  o.context.reset();
  o.failed = false;
  o.error.clear();
}

std::optional<engine::Image> RenderOnce(int width, int height, const engine::Camera* camera,
                                        bool withUi, std::string& error) {
  GlRenderer* r = windowRenderer ? windowRenderer : OffscreenRenderer(error);
  if (!r) return std::nullopt;
  r->RenderFrame(width, height, camera, withUi);
  return r->ReadFrame();
}

}  // namespace rt

namespace engine {

std::optional<Image> Renderer::Screenshot(std::string* error) {
  std::string e;
  // With a null camera, RenderFrame uses the main one.
  auto img = rt::RenderOnce(Screen::width(), Screen::height(), nullptr, true, e);
  if (!img && error) *error = e;
  return img;
}

bool Renderer::RenderToTexture(const Camera& camera, Texture& target) {
  std::string e;
  auto img = rt::RenderOnce(target.width(), target.height(), &camera, false, e);
  if (!img) {
    Log::Error("[render] cannot render to texture: " + e);
    return false;
  }
  target.pixels() = std::move(img->rgba);
  target.MarkChanged();
  return true;
}

}  // namespace engine
