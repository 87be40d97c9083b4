// GlRenderer's UI pass: the canvas draw list over the resolved frame. Buffers are uploaded only
// when the list's version changes.
#include "runtime/core/ui_draw_list.h"
#include "runtime/render/gl_renderer.h"

namespace rt {

// Replays the whole command list once for each rectangle, with the scissor keeping every draw
// inside it. An empty list returns before any GL state is touched.
void GlRenderer::UiPass(const UiDrawList& list, const std::vector<PixelRect>& rects) {
  if (list.commands.empty()) return;
  if (!uiVao_) {
    gl_.GenVertexArrays(1, &uiVao_);
    gl_.GenBuffers(1, &uiVbo_);
    gl_.GenBuffers(1, &uiIbo_);
    gl_.BindVertexArray(uiVao_);
    gl_.BindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    // The vertex array object records this binding, so the index upload below reaches uiIbo_ after
    // binding uiVao_ alone. GL_ARRAY_BUFFER is not recorded and has to be bound again there.
    gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
    SetVertexLayout(sizeof(UiVertex), {{2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, x)},
                                       {2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, u)},
                                       {4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(UiVertex, rgba)}});
  }
  gl_.BindVertexArray(uiVao_);
  if (list.version != uiVersion_) {
    gl_.BindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    gl_.BufferData(GL_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(list.vertices.size() * sizeof(UiVertex)),
                   list.vertices.data(), GL_DYNAMIC_DRAW);
    gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(list.indices.size() * sizeof(uint32_t)),
                   list.indices.data(), GL_DYNAMIC_DRAW);
    uiVersion_ = list.version;
    uiIndexCount_ = list.indices.size();
  }
  gl_.Viewport(0, 0, width_, height_);
  gl_.Disable(GL_DEPTH_TEST);
  gl_.DepthMask(GL_FALSE);
  gl_.Enable(GL_BLEND);
  // Alpha takes a source factor of one so that an opaque target stays opaque: 0.5 over 1 gives 0.5
  // + 1 * 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
  gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl_.UseProgram(ui_.id);
  gl_.Uniform2f(ui_["uScreen"], static_cast<float>(width_), static_cast<float>(height_));
  gl_.Uniform1i(ui_["uTex"], 0);
  gl_.ActiveTexture(GL_TEXTURE0);
  const PixelRect whole{0, 0, width_, height_};
  for (const PixelRect& r : rects)
    for (const UiDrawCommand& cmd : list.commands) {
      // Checked against the uploaded index count, so a draw cannot read past the end of the index
      // buffer.
      if (cmd.indexCount == 0 || cmd.firstIndex + cmd.indexCount > uiIndexCount_) continue;
      PixelRect clip = whole;
      if (cmd.clipped) {
        // Clip rectangles are top-left based; GL rows count from the bottom.
        int x = static_cast<int>(cmd.clip.x), w = static_cast<int>(cmd.clip.width);
        // For example, with a height of 2340, a clip at y 100 that is 50 tall starts at row 2340 -
        // 100 - 50 = 2190.
        int h = static_cast<int>(cmd.clip.height), y = height_ - static_cast<int>(cmd.clip.y) - h;
        if (w <= 0 || h <= 0) continue;
        clip = {x, y, x + w, y + h};
      }
      clip = clip.Intersection(r);
      if (clip.empty()) continue;
      ScissorTo(clip);
      gl_.Uniform1i(ui_["uMaterial"], static_cast<int>(cmd.material));
      gl_.BindTexture(GL_TEXTURE_2D, TextureFor(cmd.texture, false));
      gl_.DrawElements(
          GL_TRIANGLES, static_cast<GLsizei>(cmd.indexCount), GL_UNSIGNED_INT,
          reinterpret_cast<const void*>(static_cast<uintptr_t>(cmd.firstIndex) * sizeof(uint32_t)));
    }
  // A scissor left on would also cut later clears, and a depth mask left off would stop them
  // clearing depth.
  gl_.Disable(GL_SCISSOR_TEST);
  gl_.Disable(GL_BLEND);
  gl_.DepthMask(GL_TRUE);
  gl_.BindVertexArray(0);
}

}  // namespace rt
