// GlRenderer's outline highlights. Before the main pass, one mask target gets the depth of
// everything and then each outlined node's meshes with that outline's value, where they are
// visible; after it, each outline draws a ring over the main target: pixels outside its value
// with some of its value within the width.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/node.h"
#include "engine/render.h"
#include "engine/time.h"
#include "runtime/render/gl_renderer.h"
#include "runtime/render/render_lists.h"

namespace rt {

using engine::Color;
using engine::Mat4;
using engine::Vec3;

std::vector<GlRenderer::OutlineRing> GlRenderer::OutlineMasks(const std::vector<Draw>& draws,
                                                              const Mat4& viewProj) {
  std::vector<OutlineRing> rings;
  std::vector<const engine::Node*> owners;
  const auto& outlines = EnabledOutlines().items();
  if (outlines.empty() || draws.empty()) return rings;
  double now = engine::Time::unscaledTime();
  for (engine::OutlineHighlight* h : outlines) {
    if (!h->isActiveAndEnabled() || rings.size() >= 254) continue;
    Color color = h->ColorAt(now);
    if (color.a <= 0.001f || h->width <= 0) continue;
    const engine::Node* owner = h->node();
    // Screen rectangle of the highlighted meshes, grown by the outline width.
    float x0 = FLT_MAX, y0 = FLT_MAX, x1 = -FLT_MAX, y1 = -FLT_MAX;
    bool any = false;
    for (const Draw& d : draws) {
      if (!d.visible || !d.node->IsChildOf(owner)) continue;
      any = true;
      for (int i = 0; i < 8; ++i) {
        Vec3 p{i & 1 ? d.boundsMax.x : d.boundsMin.x, i & 2 ? d.boundsMax.y : d.boundsMin.y,
               i & 4 ? d.boundsMax.z : d.boundsMin.z};
        engine::Vec4 c = viewProj * engine::Vec4{p.x, p.y, p.z, 1};
        if (c.w <= 1e-4f) {  // behind the eye: take the whole screen
          x0 = y0 = -1;
          x1 = y1 = 1;
          continue;
        }
        x0 = std::min(x0, c.x / c.w);
        x1 = std::max(x1, c.x / c.w);
        y0 = std::min(y0, c.y / c.w);
        y1 = std::max(y1, c.y / c.w);
      }
    }
    if (!any) continue;
    int pad = static_cast<int>(std::ceil(h->width)) + 2;
    auto px = [&](float ndc, int size) {
      return static_cast<int>((std::clamp(ndc, -1.0f, 1.0f) * 0.5f + 0.5f) * size);
    };
    int sx0 = std::max(0, px(x0, width_) - pad), sy0 = std::max(0, px(y0, height_) - pad);
    int sx1 = std::min(width_, px(x1, width_) + pad),
        sy1 = std::min(height_, px(y1, height_) + pad);
    if (sx1 <= sx0 || sy1 <= sy0) continue;
    float value = static_cast<float>(rings.size() + 1) / 255.0f;
    rings.push_back({value, color, h->width, sx0, sy0, sx1 - sx0, sy1 - sy0});
    owners.push_back(owner);
  }
  if (rings.empty()) return rings;

  // The rings read the mask up to their width beyond their own rectangles: the cleared and
  // drawn region covers that too, so nothing from an earlier frame is read.
  int ux0 = width_, uy0 = height_, ux1 = 0, uy1 = 0;
  for (const OutlineRing& r : rings) {
    int reach = static_cast<int>(std::ceil(r.width)) + 2;
    ux0 = std::max(0, std::min(ux0, r.x - reach));
    uy0 = std::max(0, std::min(uy0, r.y - reach));
    ux1 = std::min(width_, std::max(ux1, r.x + r.w + reach));
    uy1 = std::min(height_, std::max(uy1, r.y + r.h + reach));
  }
  EnsureMask();
  gl_.BindFramebuffer(GL_FRAMEBUFFER, maskFbo_);
  gl_.Viewport(0, 0, width_, height_);
  gl_.Enable(GL_SCISSOR_TEST);
  gl_.Scissor(ux0, uy0, ux1 - ux0, uy1 - uy0);
  gl_.ClearColor(0, 0, 0, 0);
  gl_.DepthMask(GL_TRUE);
  gl_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gl_.Enable(GL_DEPTH_TEST);
  gl_.Disable(GL_BLEND);
  gl_.UseProgram(flat_.id);
  gl_.UniformMatrix4fv(flat_["uViewProj"], 1, GL_FALSE, viewProj.m);
  // Depth of everything first, so only the visible parts of outlined meshes take a value.
  gl_.DepthFunc(GL_LESS);
  gl_.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  for (const Draw& d : draws)
    if (d.visible) DrawMesh(d, flat_["uModel"]);
  gl_.DepthFunc(GL_LEQUAL);
  gl_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  for (size_t i = 0; i < rings.size(); ++i) {
    gl_.Uniform4f(flat_["uColor"], rings[i].value, 0, 0, 1);
    for (const Draw& d : draws)
      if (d.visible && d.node->IsChildOf(owners[i])) DrawMesh(d, flat_["uModel"]);
  }
  gl_.BindVertexArray(0);
  gl_.Disable(GL_SCISSOR_TEST);
  return rings;
}

void GlRenderer::OutlineRings(const std::vector<OutlineRing>& rings) {
  if (rings.empty()) return;
  gl_.Disable(GL_DEPTH_TEST);
  gl_.Enable(GL_BLEND);
  gl_.Enable(GL_SCISSOR_TEST);
  gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  BeginScreenPass(outline_, "uMask", maskColor_);
  gl_.Uniform2f(outline_["uTexel"], 1.0f / width_, 1.0f / height_);
  for (const OutlineRing& r : rings) {
    gl_.Scissor(r.x, r.y, r.w, r.h);
    gl_.Uniform1f(outline_["uWidth"], r.width);
    gl_.Uniform1f(outline_["uValue"], r.value);
    gl_.Uniform4f(outline_["uColor"], r.color.r, r.color.g, r.color.b, r.color.a);
    gl_.DrawArrays(GL_TRIANGLES, 0, 3);
  }
  gl_.BindVertexArray(0);
  gl_.Disable(GL_SCISSOR_TEST);
  gl_.Disable(GL_BLEND);
  gl_.Enable(GL_DEPTH_TEST);
}

}  // namespace rt
