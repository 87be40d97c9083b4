// GlRenderer's 3D passes: shadow map, lit meshes and outline highlights.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "engine/node.h"
#include "engine/render.h"
#include "engine/time.h"
#include "runtime/core/ui_draw_list.h"
#include "runtime/render/gl_renderer.h"
#include "runtime/render/render_lists.h"

namespace rt {

using engine::Color;
using engine::Mat4;
using engine::Vec3;

namespace {
// Without a Light: from above, slightly from the front right.
constexpr Vec3 kDefaultLightDir{0.35f, -1, 0.45f};
constexpr float kShadowDistance = 30;  // world units from the camera

// The key light: the first enabled directional light.
const engine::Light* KeyLight() {
  for (engine::Light* l : EnabledLights().items())
    if (l->isActiveAndEnabled() && l->type == engine::Light::Directional) return l;
  return nullptr;
}

float SrgbEncode(float c) {
  c = std::clamp(c, 0.0f, 1.0f);
  return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1 / 2.4f) - 0.055f;
}

void WorldBounds(const Mat4& m, Vec3 lo, Vec3 hi, Vec3& outLo, Vec3& outHi) {
  outLo = {FLT_MAX, FLT_MAX, FLT_MAX};
  outHi = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
  for (int i = 0; i < 8; ++i) {
    Vec3 p = m.MultiplyPoint3x4({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
    outLo = {std::min(outLo.x, p.x), std::min(outLo.y, p.y), std::min(outLo.z, p.z)};
    outHi = {std::max(outHi.x, p.x), std::max(outHi.y, p.y), std::max(outHi.z, p.z)};
  }
}

// False when the box lies wholly outside one plane of the clip volume.
bool InFrustum(const Mat4& viewProj, Vec3 lo, Vec3 hi) {
  int outside[6] = {};
  for (int i = 0; i < 8; ++i) {
    engine::Vec4 c =
        viewProj * engine::Vec4{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z, 1};
    outside[0] += c.x < -c.w;
    outside[1] += c.x > c.w;
    outside[2] += c.y < -c.w;
    outside[3] += c.y > c.w;
    outside[4] += c.z < -c.w;
    outside[5] += c.z > c.w;
  }
  for (int n : outside)
    if (n == 8) return false;
  return true;
}

// The 3x3 normal matrix (inverse transpose of the upper-left of `m`), column-major.
void NormalMatrix(const Mat4& m, float out[9]) {
  Mat4 n = m.Inverse().Transposed();
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) out[c * 3 + r] = n(r, c);
}

// A mirroring transform (an odd number of negative scales) turns the winding round.
bool Mirrors(const Mat4& m) {
  Vec3 x{m(0, 0), m(1, 0), m(2, 0)}, y{m(0, 1), m(1, 1), m(2, 1)}, z{m(0, 2), m(1, 2), m(2, 2)};
  return engine::Dot(engine::Cross(x, y), z) < 0;
}

// Closed meshes are drawn with their back faces culled: on a software renderer that halves
// the triangles set up and rasterised. Open ones (planes, leaves) stay two-sided.
// Meshes are wound counter-clockwise seen from outside; the left-handed views of the camera and
// the light turn that into clockwise on screen.
class FaceCulling {
 public:
  explicit FaceCulling(const GlApi& gl) : gl_(gl) {}
  ~FaceCulling() {
    if (culling_) gl_.Disable(GL_CULL_FACE);
    if (front_ != GL_CCW) gl_.FrontFace(GL_CCW);
  }
  void For(bool closed, const Mat4& model) {
    if (closed != culling_) {
      culling_ = closed;
      culling_ ? gl_.Enable(GL_CULL_FACE) : gl_.Disable(GL_CULL_FACE);
    }
    GLenum front = !culling_ || Mirrors(model) ? GL_CCW : GL_CW;
    if (front != front_) gl_.FrontFace(front_ = front);
  }

 private:
  const GlApi& gl_;
  bool culling_ = false;
  GLenum front_ = GL_CCW;
};

// FNV-1a over the bytes of the values mixed in.
class KeyHash {
 public:
  void Mix(const void* data, size_t size) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) h_ = (h_ ^ b[i]) * 1099511628211ull;
  }
  template <typename T>
  void Add(const T& value) {
    Mix(&value, sizeof value);
  }
  uint64_t value() const { return h_ ? h_ : 1; }  // never 0, which means "none"

 private:
  uint64_t h_ = 1469598103934665603ull;
};

// The hash of a draw's mesh and where it stands: what a shadow depends on, and the start of what
// its look on screen depends on.
template <typename Draw>
KeyHash MeshAndPose(const Draw& d) {
  KeyHash k;
  k.Add(d.mesh);
  k.Add(d.mesh->vao);
  k.Add(d.model.m);
  return k;
}
}  // namespace

namespace {
// A smoothed pixel reads the scene up to five pixels away, so smoothing changes a little more
// than the scene did.
constexpr int kSmoothReach = 6;
// A frame draws again at most this many rectangles, and everything once they cover this share.
constexpr size_t kMostRects = 4;
constexpr double kWholeShare = 0.6;

// Where the box, swept along `sweep`, lies in the w x h target of `viewProj` (rows from the
// bottom), a pixel more on each side; the whole target when some of it is behind the eye.
PixelRect ProjectedRect(const Mat4& viewProj, Vec3 lo, Vec3 hi, Vec3 sweep, int w, int h) {
  const PixelRect whole{0, 0, w, h};
  float x0 = FLT_MAX, y0 = FLT_MAX, x1 = -FLT_MAX, y1 = -FLT_MAX;
  for (int i = 0; i < 16; ++i) {
    Vec3 p{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
    if (i & 8) p = p + sweep;
    engine::Vec4 c = viewProj * engine::Vec4{p.x, p.y, p.z, 1};
    if (c.w <= 1e-4f) return whole;
    x0 = std::min(x0, c.x / c.w);
    x1 = std::max(x1, c.x / c.w);
    y0 = std::min(y0, c.y / c.w);
    y1 = std::max(y1, c.y / c.w);
  }
  auto px = [](float ndc, int size) { return (std::clamp(ndc, -2.0f, 2.0f) * 0.5f + 0.5f) * size; };
  PixelRect r{
      static_cast<int>(std::floor(px(x0, w))) - 1, static_cast<int>(std::floor(px(y0, h))) - 1,
      static_cast<int>(std::ceil(px(x1, w))) + 1, static_cast<int>(std::ceil(px(y1, h))) + 1};
  return r.Intersection(whole);
}

// Calls `sink` with each record of `a` and of `b` that has no equal (by `key`) in the other.
template <class T, class Key, class Sink>
void Unmatched(std::vector<T> a, std::vector<T> b, Key key, Sink sink) {
  auto less = [&key](const T& x, const T& y) { return key(x) < key(y); };
  std::sort(a.begin(), a.end(), less);
  std::sort(b.begin(), b.end(), less);
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    if (j == b.size() || (i < a.size() && key(a[i]) < key(b[j]))) {
      sink(a[i++]);
    } else if (i == a.size() || key(b[j]) < key(a[i])) {
      sink(b[j++]);
    } else {
      ++i;
      ++j;
    }
  }
}
}  // namespace

// A fingerprint of everything the shadow map depends on.
uint64_t GlRenderer::ShadowKey(const std::vector<Draw>& draws, Vec3 lightDir) {
  KeyHash key;
  auto mix = [&key](const void* data, size_t size) { key.Mix(data, size); };
  mix(&lightDir, sizeof lightDir);
  for (const Draw& d : draws) {
    if (!d.castShadows) continue;
    mix(&d.mesh, sizeof d.mesh);
    mix(d.model.m, sizeof d.model.m);
    mix(&d.castsInView, sizeof d.castsInView);
  }
  return key.value();
}

uint64_t GlRenderer::UiKey(const UiDrawList* list) {
  KeyHash key;
  key.Add(list != nullptr);
  if (!list) return key.value();
  key.Add(list->version);
  // A texture may change its pixels under an unchanged list (a glyph atlas that grew).
  for (const UiDrawCommand& cmd : list->commands) {
    key.Add(cmd.texture);
    if (cmd.texture) key.Add(cmd.texture->version());
  }
  return key.value();
}

uint64_t GlRenderer::BaseKey(const engine::Camera& camera, const Mat4& viewProj, bool shadows,
                             const Mat4& lightVp) const {
  KeyHash key;
  key.Add(width_);
  key.Add(height_);
  key.Add(viewProj.m);
  key.Add(camera.node()->position());
  key.Add(camera.clearColor);
  key.Add(shadows);
  if (shadows) key.Add(lightVp.m);
  for (const engine::Light* l : EnabledLights().items()) {
    if (!l->isActiveAndEnabled()) continue;
    key.Add(l);
    key.Add(l->type);
    key.Add(l->color);
    key.Add(l->intensity);
    key.Add(l->castShadows);
    key.Add(l->range);
    key.Add(l->node()->position());
    key.Add(l->node()->forward());
  }
  for (const engine::Environment* e : EnabledEnvironments().items())
    if (e->isActiveAndEnabled()) {
      key.Add(e->skyColor);
      key.Add(e->groundColor);
      key.Add(e->ambientIntensity);
      key.Add(e->rimColor);
      key.Add(e->rimIntensity);
      break;
    }
  return key.value();
}

void GlRenderer::Collect(const Mat4& viewProj, Vec3 cameraPos, std::vector<Draw>& out) {
  for (engine::MeshRenderer* mr : EnabledMeshes().items()) {
    const engine::Node* node = mr->node();
    if (!node || !mr->isActiveAndEnabled()) continue;
    MeshPtr mesh = LoadMesh(mr->mesh);
    const GpuMesh* gpu = Upload(mesh);
    if (!gpu) continue;
    Draw d{};
    d.mesh = gpu;
    d.model = node->localToWorld();
    d.color = mr->color * mesh->baseColor;
    d.texture =
        !mr->texture.empty() ? TextureByPath(mr->texture) : TextureFor(mesh->texture.get(), true);
    const engine::Texture* source =
        !mr->texture.empty() ? texturesByPath_[mr->texture].get() : mesh->texture.get();
    d.textureVersion = source ? source->version() : 0;
    d.castShadows = mr->castShadows;
    d.receiveShadows = mr->receiveShadows;
    d.node = node;
    WorldBounds(d.model, mesh->boundsMin, mesh->boundsMax, d.boundsMin, d.boundsMax);
    d.visible = InFrustum(viewProj, d.boundsMin, d.boundsMax);
    if (d.visible)
      d.screen = ProjectedRect(viewProj, d.boundsMin, d.boundsMax, {}, width_, height_);
    // Casters far from the camera (say, something that fell off the board) would stretch the
    // shadow map over empty space; they are left out of its fit.
    d.castsInView =
        d.castShadows && d.visible &&
        engine::Distance((d.boundsMin + d.boundsMax) * 0.5f, cameraPos) < kShadowDistance;
    out.push_back(d);
  }
}

void GlRenderer::RenderFrame(int width, int height, const engine::Camera* camera, bool withUi) {
  ++frame_;
  if (timing_) {
    passTimes_ = {};
    gl_.Finish();
    passStart_ = std::chrono::steady_clock::now();
  }
  width = std::max(1, width);
  height = std::max(1, height);
  EnsureTargets(width, height);
  if (!camera) camera = engine::Camera::main();

  std::vector<Draw> draws;
  Mat4 viewProj;
  if (camera) {
    viewProj = camera->projectionMatrix(static_cast<float>(width) / height) * camera->viewMatrix();
    Vec3 eye = camera->node()->position();
    Collect(viewProj, eye, draws);
    // Near to far, so the depth test rejects hidden pixels before they are shaded. Ordered by
    // the far side of each box: the large things the pieces lie on (the platform's floor, the
    // lawn) reach furthest and come last, under everything that covers them.
    auto farthest = [eye](const Draw& d) {
      Vec3 far{std::max(std::abs(d.boundsMin.x - eye.x), std::abs(d.boundsMax.x - eye.x)),
               std::max(std::abs(d.boundsMin.y - eye.y), std::abs(d.boundsMax.y - eye.y)),
               std::max(std::abs(d.boundsMin.z - eye.z), std::abs(d.boundsMax.z - eye.z))};
      return far.Length();
    };
    // Stable: meshes at the same distance keep their order from frame to frame, so a
    // rectangle drawn again shows the same one in front as the rest of the picture.
    std::stable_sort(draws.begin(), draws.end(),
                     [&](const Draw& a, const Draw& b) { return farthest(a) < farthest(b); });
  }

  MarkPass(&PassTimes::collect);
  const engine::Light* key = KeyLight();
  Vec3 lightDir = key ? key->node()->forward().Normalized() : kDefaultLightDir.Normalized();
  bool anyCaster =
      std::any_of(draws.begin(), draws.end(), [](const Draw& d) { return d.castsInView; });
  bool shadows = anyCaster && (!key || key->castShadows);
  std::vector<PixelRect> changed;  // of the scene target
  bool everything = !partial_ || !camera || !sceneValid_;
  Mat4 lightVp;
  if (shadows) {
    UpdateShadows(draws, lightDir, viewProj, changed, everything);
    lightVp = shadowFit_.viewProj;
  }
  MarkPass(&PassTimes::shadow);

  // Masks before the main pass: llvmpipe and tiled GPUs pay dearly for leaving the main target
  // and coming back to it.
  std::vector<OutlineRing> rings;
  if (camera) rings = OutlineMasks(draws, viewProj);
  MarkPass(&PassTimes::masks);

  // What changed since the scene target was drawn. Outline rings may flash: where there is one
  // now or was one, the frame is drawn again.
  const PixelRect whole{0, 0, width, height};
  std::vector<Seen> seen;
  std::vector<PixelRect> ringRects;
  uint64_t base = 0;
  if (camera) {
    for (const Draw& d : draws) {
      if (!d.visible) continue;
      KeyHash look = MeshAndPose(d);
      look.Add(d.color);
      look.Add(d.texture);
      look.Add(d.textureVersion);
      look.Add(d.receiveShadows);
      seen.push_back({look.value(), d.screen});
    }
    for (const OutlineRing& r : rings) ringRects.push_back({r.x, r.y, r.x + r.w, r.y + r.h});
    base = BaseKey(*camera, viewProj, shadows, lightVp);
    everything = everything || base != sceneBase_;
  }
  // The UI pass needs its list whatever the scene draws.
  const UiDrawList* list = nullptr;
  if (withUi)
    if (UiDrawListProvider* ui = GetUiDrawListProvider()) list = &ui->DrawList(width, height);
  const uint64_t uiKey = UiKey(list);
  // A UI that stays the same is not drawn again, but its textures are in use all the same: their
  // GPU copies must not be dropped as idle (loaded ones would be decoded again).
  if (list)
    for (const UiDrawCommand& cmd : list->commands) {
      if (!cmd.texture) continue;
      auto kept = textures_.find({cmd.texture->id(), false});
      if (kept != textures_.end()) kept->second.lastUsed = frame_;
    }
  // Nothing 3D to see (a loading screen, a menu): the smoothed scene would be the clear colour
  // alone, which the frame target takes directly; neither the scene target nor edge smoothing
  // is touched, so they cost nothing until a scene comes.
  if (seen.empty() && rings.empty()) {
    const Color clear = camera ? camera->clearColor : Color(0.53f, 0.75f, 0.95f, 1);
    const float rgb[3] = {SrgbEncode(clear.r), SrgbEncode(clear.g), SrgbEncode(clear.b)};
    KeyHash clearKey;
    clearKey.Add(rgb);
    const bool same =
        partial_ && frameValid_ && frameClear_ == clearKey.value() && frameUi_ == uiKey;
    redrawn_.clear();
    if (!same) {
      gl_.BindFramebuffer(GL_FRAMEBUFFER, frameFbo_);
      gl_.Viewport(0, 0, width, height);
      gl_.Disable(GL_SCISSOR_TEST);
      gl_.ClearColor(rgb[0], rgb[1], rgb[2], 1);  // smoothing writes an opaque picture
      gl_.Clear(GL_COLOR_BUFFER_BIT);
      redrawn_.push_back(whole);
      if (list) UiPass(*list, redrawn_);
    }
    MarkPass(&PassTimes::ui);
    sceneValid_ = false;
    frameValid_ = true;
    frameClear_ = clearKey.value();
    frameUi_ = uiKey;
    gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (frame_ % 120 == 0) DropStaleTextures();
    return;
  }
  frameClear_ = 0;
  std::vector<PixelRect> rects;  // to draw again
  if (everything) {
    rects.push_back(whole);
  } else {
    Unmatched(
        seen, sceneSeen_, [](const Seen& x) { return x.look; },
        [&changed](const Seen& x) { changed.push_back(x.screen); });
    changed.insert(changed.end(), ringRects.begin(), ringRects.end());
    changed.insert(changed.end(), sceneRings_.begin(), sceneRings_.end());
    for (PixelRect& r : changed) r = r.Grown(kSmoothReach, whole);
    MergeRects(changed, kMostRects);
    int64_t area = 0;
    for (const PixelRect& r : changed) area += r.area();
    if (area > kWholeShare * static_cast<double>(whole.area()))
      rects.push_back(whole);
    else
      rects = std::move(changed);
  }
  if (!rects.empty()) {
    gl_.BindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    gl_.Viewport(0, 0, width, height);
    Color clear = camera ? camera->clearColor : Color(0.53f, 0.75f, 0.95f, 1);
    gl_.ClearColor(SrgbEncode(clear.r), SrgbEncode(clear.g), SrgbEncode(clear.b), clear.a);
    gl_.DepthMask(GL_TRUE);
    if (camera) {
      MainPass(draws, *camera, lightVp, shadows, rects);
      MarkPass(&PassTimes::main);
      OutlineRings(rings);
    } else {
      gl_.Disable(GL_SCISSOR_TEST);
      gl_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
  }
  sceneValid_ = camera != nullptr;
  sceneBase_ = base;
  sceneSeen_ = std::move(seen);
  sceneRings_ = std::move(ringRects);
  MarkPass(&PassTimes::outline);

  // The frame target holds the last frame's smoothed scene and UI: with the same UI on top only
  // the scene's changed rectangles are smoothed and overdrawn again.
  if (!partial_ || !frameValid_ || uiKey != frameUi_) rects.assign(1, whole);
  if (!rects.empty()) {
    gl_.BindFramebuffer(GL_FRAMEBUFFER, frameFbo_);
    SmoothEdges(rects);
    MarkPass(&PassTimes::smooth);
    if (list) UiPass(*list, rects);
  }
  MarkPass(&PassTimes::ui);
  frameValid_ = true;
  frameUi_ = uiKey;
  redrawn_ = std::move(rects);
  gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
  if (frame_ % 120 == 0) DropStaleTextures();
}

void GlRenderer::MarkPass(double PassTimes::*slot) {
  if (!timing_) return;
  gl_.Finish();
  auto now = std::chrono::steady_clock::now();
  passTimes_.*slot += std::chrono::duration<double, std::milli>(now - passStart_).count();
  passStart_ = now;
}

void GlRenderer::ScissorTo(const PixelRect& r) {
  if (r.Contains({0, 0, width_, height_})) {
    gl_.Disable(GL_SCISSOR_TEST);
    return;
  }
  gl_.Enable(GL_SCISSOR_TEST);
  gl_.Scissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
}

void GlRenderer::SmoothEdges(const std::vector<PixelRect>& rects) {
  gl_.Viewport(0, 0, width_, height_);
  gl_.Disable(GL_DEPTH_TEST);
  gl_.Disable(GL_BLEND);
  BeginScreenPass(fxaa_, "uTex", sceneColor_);
  gl_.Uniform2f(fxaa_["uTexel"], 1.0f / width_, 1.0f / height_);
  for (const PixelRect& r : rects) {
    ScissorTo(r);
    gl_.DrawArrays(GL_TRIANGLES, 0, 3);
  }
  gl_.Disable(GL_SCISSOR_TEST);
  gl_.BindVertexArray(0);
  gl_.Enable(GL_DEPTH_TEST);
}

void GlRenderer::UpdateShadows(const std::vector<Draw>& draws, Vec3 lightDir, const Mat4& viewProj,
                               std::vector<PixelRect>& changed, bool& everything) {
  // The shadow map is redrawn only when a caster or the light moved: a resting board reuses it.
  const uint64_t key = ShadowKey(draws, lightDir);
  if (key == shadowKey_) return;
  const ShadowFit fit = FitShadow(draws, lightDir);
  std::vector<Cast> casts;
  for (const Draw& d : draws) {
    if (!d.castShadows) continue;
    casts.push_back({MeshAndPose(d).value(), d.boundsMin, d.boundsMax});
  }
  const bool sameFit =
      partial_ && shadowKey_ != 0 &&
      std::memcmp(fit.viewProj.m, shadowFit_.viewProj.m, sizeof fit.viewProj.m) == 0;
  if (!sameFit) {
    ShadowPass(draws, fit.viewProj, nullptr);
    everything = true;
  } else {
    // Only the texels under the casters that changed (where they were and where they are) take
    // other depths, and only what lies beyond those casters along the light can look different:
    // their boxes swept along it down past the lowest thing drawn. Soft edges read four and a
    // half texels around a point and the depth bias reaches a little in front of a caster.
    float floorY = FLT_MAX;
    for (const Draw& d : draws)
      if (d.visible) floorY = std::min(floorY, d.boundsMin.y);
    const float pad = fit.texel * 6 + fit.depth * 0.004f;
    const Vec3 grow{pad, pad, pad};
    std::vector<PixelRect> texels;
    Unmatched(
        casts, shadowCasts_, [](const Cast& c) { return c.key; },
        [&](const Cast& c) {
          const Vec3 lo = c.lo - grow, hi = c.hi + grow;
          texels.push_back(ProjectedRect(fit.viewProj, lo, hi, {}, kShadowSize, kShadowSize));
          if (lightDir.y > -0.05f || floorY == FLT_MAX) {  // a grazing light reaches anywhere
            everything = true;
            return;
          }
          const float reach = std::max(0.0f, (hi.y - floorY) / -lightDir.y);
          changed.push_back(ProjectedRect(viewProj, lo, hi, lightDir * reach, width_, height_));
        });
    MergeRects(texels, kMostRects);
    ShadowPass(draws, fit.viewProj, &texels);
  }
  shadowKey_ = key;
  shadowFit_ = fit;
  shadowCasts_ = std::move(casts);
}

GlRenderer::ShadowFit GlRenderer::FitShadow(const std::vector<Draw>& draws, Vec3 lightDir) {
  // Fit an orthographic light frustum around the shadow casters; receivers further along the
  // light are covered by a deep far plane.
  Vec3 lo{FLT_MAX, FLT_MAX, FLT_MAX}, hi{-FLT_MAX, -FLT_MAX, -FLT_MAX};
  for (const Draw& d : draws) {
    if (!d.castsInView) continue;
    lo = {std::min(lo.x, d.boundsMin.x), std::min(lo.y, d.boundsMin.y),
          std::min(lo.z, d.boundsMin.z)};
    hi = {std::max(hi.x, d.boundsMax.x), std::max(hi.y, d.boundsMax.y),
          std::max(hi.z, d.boundsMax.z)};
  }
  // Widened to whole steps: a piece that moves or turns a little inside the box keeps the same
  // frustum, and then the shadow map and the scene are drawn again only around it.
  constexpr float kFitStep = 0.5f;
  auto down = [](float v) { return std::floor(v / kFitStep) * kFitStep; };
  auto up = [](float v) { return std::ceil(v / kFitStep) * kFitStep; };
  lo = {down(lo.x), down(lo.y), down(lo.z)};
  hi = {up(hi.x), up(hi.y), up(hi.z)};
  Vec3 centre = (lo + hi) * 0.5f;
  float radius = std::max(0.01f, (hi - lo).Length() * 0.5f);
  Mat4 view = Mat4::View(centre - lightDir * (radius * 2), engine::Quat::LookRotation(lightDir));
  Vec3 vlo{FLT_MAX, FLT_MAX, FLT_MAX}, vhi{-FLT_MAX, -FLT_MAX, -FLT_MAX};
  for (int i = 0; i < 8; ++i) {
    Vec3 p = view.MultiplyPoint3x4({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
    vlo = {std::min(vlo.x, p.x), std::min(vlo.y, p.y), std::min(vlo.z, p.z)};
    vhi = {std::max(vhi.x, p.x), std::max(vhi.y, p.y), std::max(vhi.z, p.z)};
  }
  const float zNear = -vhi.z - 0.1f, zFar = -vlo.z + radius * 4 + 10;
  ShadowFit fit;
  fit.viewProj = Mat4::Ortho(vlo.x, vhi.x, vlo.y, vhi.y, zNear, zFar) * view;
  fit.texel = std::max(vhi.x - vlo.x, vhi.y - vlo.y) / kShadowSize;
  fit.depth = zFar - zNear;
  return fit;
}

void GlRenderer::ShadowPass(const std::vector<Draw>& draws, const Mat4& vp,
                            const std::vector<PixelRect>* rects) {
  gl_.BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  gl_.Viewport(0, 0, kShadowSize, kShadowSize);
  gl_.Disable(GL_BLEND);
  gl_.Enable(GL_DEPTH_TEST);
  gl_.DepthFunc(GL_LEQUAL);
  gl_.DepthMask(GL_TRUE);
  gl_.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  gl_.Enable(GL_POLYGON_OFFSET_FILL);
  gl_.PolygonOffset(1.5f, 2.0f);
  gl_.UseProgram(flat_.id);
  gl_.UniformMatrix4fv(flat_["uViewProj"], 1, GL_FALSE, vp.m);
  const std::vector<PixelRect> all{{0, 0, kShadowSize, kShadowSize}};
  for (const PixelRect& r : rects ? *rects : all) {
    if (r.Contains(all[0])) {
      gl_.Disable(GL_SCISSOR_TEST);
    } else {
      gl_.Enable(GL_SCISSOR_TEST);
      gl_.Scissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
    }
    gl_.Clear(GL_DEPTH_BUFFER_BIT);
    // The depth nearest the light is a closed mesh's lit side: its back faces never show.
    FaceCulling culling(gl_);
    for (const Draw& d : draws) {
      if (!d.castShadows) continue;
      culling.For(d.mesh->closed, d.model);
      DrawMesh(d, flat_["uModel"]);
    }
  }
  gl_.Disable(GL_SCISSOR_TEST);
  gl_.Disable(GL_POLYGON_OFFSET_FILL);
  gl_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void GlRenderer::MainPass(const std::vector<Draw>& draws, const engine::Camera& cam,
                          const Mat4& lightVp, bool shadows, const std::vector<PixelRect>& rects) {
  const engine::Light* key = KeyLight();
  engine::Environment fallbackEnv;
  const engine::Environment* env = &fallbackEnv;
  for (engine::Environment* e : EnabledEnvironments().items())
    if (e->isActiveAndEnabled()) {
      env = e;
      break;
    }
  engine::Light fallbackLight;
  Vec3 lightDir = key ? key->node()->forward().Normalized() : kDefaultLightDir.Normalized();
  Color lc = key ? key->color : fallbackLight.color;
  float li = key ? key->intensity : fallbackLight.intensity;

  Mat4 viewProj = cam.projectionMatrix(static_cast<float>(width_) / height_) * cam.viewMatrix();
  Vec3 camPos = cam.node()->position();
  gl_.Enable(GL_DEPTH_TEST);
  gl_.DepthFunc(GL_LEQUAL);
  gl_.DepthMask(GL_TRUE);
  gl_.Disable(GL_CULL_FACE);
  gl_.Disable(GL_BLEND);
  gl_.UseProgram(lit_.id);
  gl_.UniformMatrix4fv(lit_["uViewProj"], 1, GL_FALSE, viewProj.m);
  gl_.UniformMatrix4fv(lit_["uLightViewProj"], 1, GL_FALSE, lightVp.m);
  gl_.Uniform3f(lit_["uLightDir"], lightDir.x, lightDir.y, lightDir.z);
  gl_.Uniform3f(lit_["uLightColor"], lc.r * li, lc.g * li, lc.b * li);
  float a = env->ambientIntensity;
  gl_.Uniform3f(lit_["uSky"], env->skyColor.r * a, env->skyColor.g * a, env->skyColor.b * a);
  gl_.Uniform3f(lit_["uGround"], env->groundColor.r * a, env->groundColor.g * a,
                env->groundColor.b * a);
  float r = env->rimIntensity;
  gl_.Uniform3f(lit_["uRimColor"], env->rimColor.r * r, env->rimColor.g * r, env->rimColor.b * r);
  gl_.Uniform3f(lit_["uCamPos"], camPos.x, camPos.y, camPos.z);
  float pointPos[12] = {}, pointColor[12] = {}, pointRange[4] = {};
  int points = 0;
  for (engine::Light* l : EnabledLights().items()) {
    if (points == 4 || !l->isActiveAndEnabled() || l->type != engine::Light::Point) continue;
    Vec3 p = l->node()->position();
    float k = l->intensity;
    const float pos[3] = {p.x, p.y, p.z}, col[3] = {l->color.r * k, l->color.g * k, l->color.b * k};
    for (int i = 0; i < 3; ++i) {
      pointPos[points * 3 + i] = pos[i];
      pointColor[points * 3 + i] = col[i];
    }
    pointRange[points++] = std::max(l->range, 0.001f);
  }
  float fillDir[6] = {}, fillColor[6] = {};
  int fills = 0;
  for (engine::Light* l : EnabledLights().items()) {
    if (fills == 2 || l == key || !l->isActiveAndEnabled() || l->type != engine::Light::Directional)
      continue;
    Vec3 d = l->node()->forward().Normalized();
    float k = l->intensity;
    const float dir[3] = {d.x, d.y, d.z}, col[3] = {l->color.r * k, l->color.g * k, l->color.b * k};
    for (int i = 0; i < 3; ++i) {
      fillDir[fills * 3 + i] = dir[i];
      fillColor[fills * 3 + i] = col[i];
    }
    ++fills;
  }
  gl_.Uniform1i(lit_["uFillCount"], fills);
  gl_.Uniform3fv(lit_["uFillDir"], 2, fillDir);
  gl_.Uniform3fv(lit_["uFillColor"], 2, fillColor);
  gl_.Uniform1i(lit_["uPointCount"], points);
  gl_.Uniform3fv(lit_["uPointPos"], 4, pointPos);
  gl_.Uniform3fv(lit_["uPointColor"], 4, pointColor);
  gl_.Uniform1fv(lit_["uPointRange"], 4, pointRange);
  gl_.Uniform2f(lit_["uShadowTexel"], 1.0f / kShadowSize, 1.0f / kShadowSize);
  gl_.Uniform1i(lit_["uTex"], 0);
  gl_.Uniform1i(lit_["uShadow"], 1);
  gl_.ActiveTexture(GL_TEXTURE1);
  gl_.BindTexture(GL_TEXTURE_2D, shadowTex_);
  gl_.ActiveTexture(GL_TEXTURE0);
  FaceCulling culling(gl_);
  for (const PixelRect& rect : rects) {
    // Each rectangle is cleared and gets every mesh that reaches into it.
    ScissorTo(rect);
    gl_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (const Draw& d : draws) {
      if (!d.visible || !d.screen.Overlaps(rect)) continue;
      culling.For(d.mesh->closed, d.model);
      float normal[9];
      NormalMatrix(d.model, normal);
      gl_.UniformMatrix3fv(lit_["uNormalMat"], 1, GL_FALSE, normal);
      Color c = d.color;
      gl_.Uniform4f(lit_["uColor"], c.r, c.g, c.b, c.a);
      gl_.Uniform1f(lit_["uShadowOn"], shadows && d.receiveShadows ? 1.0f : 0.0f);
      gl_.BindTexture(GL_TEXTURE_2D, d.texture);
      DrawMesh(d, lit_["uModel"]);
    }
  }
  gl_.Disable(GL_SCISSOR_TEST);
  gl_.BindVertexArray(0);
}

}  // namespace rt
