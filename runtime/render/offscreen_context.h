// runtime/render/offscreen_context.h: a GL context without any window, through EGL (Mesa's
// surfaceless platform, then the device platform, then the default display). Rendering goes to
// the renderer's own framebuffers.
#pragma once

#include <memory>
#include <string>

namespace rt {

class OffscreenContext {
 public:
  // Desktop GL 3.3 core, or OpenGL ES 3.0 with `gles`. Null with `error` set when EGL or a
  // suitable driver is missing.
  static std::unique_ptr<OffscreenContext> Create(bool gles, std::string& error);
  ~OffscreenContext();
  bool MakeCurrent();
  bool gles() const { return gles_; }
  static void* Proc(const char* name);

 private:
  OffscreenContext() = default;
  void* display_ = nullptr;
  void* context_ = nullptr;
  bool gles_ = false;
};

}  // namespace rt
