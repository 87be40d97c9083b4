/*
 * Opens an EGL display and makes a GL context that is current without any surface. OpenDisplay
 * returns the first display that initialises; Create then picks the API, a configuration and a
 * context on it, and returns an object only after the context was made current. Until that object
 * exists, each failure terminates the display by hand; from then on the destructor cleans up and
 * keeps the display open.
 */
#include "runtime/render/offscreen_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

namespace rt {

namespace {
// Matches whole words, since a name can be the start of a longer one: EGL_foo is not found in a
// list that holds just EGL_foo_bar. A null list, which EGL returns when it has no client
// extensions, counts as empty.
bool HasExtension(const char* list, const char* name) {
  if (!list) return false;
  size_t n = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)); p += n)
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  return false;
}

EGLDisplay OpenDisplay() {
  const char* clientExts = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  // A pointer alone doesn't prove support, as eglGetProcAddress may return one for functions that
  // don't work. The extension list is therefore checked as well.
  auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (getPlatformDisplay && HasExtension(clientExts, "EGL_MESA_platform_surfaceless")) {
    EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) return d;
  }
  auto queryDevices =
      reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
  if (getPlatformDisplay && queryDevices && HasExtension(clientExts, "EGL_EXT_platform_device")) {
    EGLDeviceEXT devices[8];
    EGLint count = 0;
    if (queryDevices(8, devices, &count))
      for (EGLint i = 0; i < count; ++i) {
        EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[i], nullptr);
        if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) return d;
      }
  }
  EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) return d;
  return EGL_NO_DISPLAY;
}
}  // namespace

std::unique_ptr<OffscreenContext> OffscreenContext::Create(bool gles, std::string& error) {
  EGLDisplay display = OpenDisplay();
  if (display == EGL_NO_DISPLAY) {
    error = "no EGL display (neither surfaceless, device nor default)";
    return nullptr;
  }
  // Must come before eglCreateContext, which makes a context for whichever API is bound on this
  // thread.
  if (!eglBindAPI(gles ? EGL_OPENGL_ES_API : EGL_OPENGL_API)) {
    error = gles ? "EGL offers no OpenGL ES" : "EGL offers no desktop OpenGL";
    eglTerminate(display);
    return nullptr;
  }
  EGLint renderable = gles ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT;
  const EGLint configAttribs[] = {
      EGL_RENDERABLE_TYPE, renderable,      EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
      EGL_SURFACE_TYPE,    EGL_PBUFFER_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1) {
    // Nothing is drawn to an EGL surface here, so any surface type will do. It has to be spelled
    // out, because leaving the attribute out asks for window support.
    const EGLint anySurface[] = {EGL_RENDERABLE_TYPE, renderable, EGL_SURFACE_TYPE, EGL_DONT_CARE,
                                 EGL_NONE};
    if (!eglChooseConfig(display, anySurface, &config, 1, &count) || count < 1) {
      error = "no EGL configuration renders with this GL";
      eglTerminate(display);
      return nullptr;
    }
  }
  const EGLint esAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  const EGLint glAttribs[] = {EGL_CONTEXT_MAJOR_VERSION,
                              3,
                              EGL_CONTEXT_MINOR_VERSION,
                              3,
                              EGL_CONTEXT_OPENGL_PROFILE_MASK,
                              EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                              EGL_NONE};
  EGLContext context =
      eglCreateContext(display, config, EGL_NO_CONTEXT, gles ? esAttribs : glAttribs);
  if (context == EGL_NO_CONTEXT) {
    error =
        gles ? "cannot make an OpenGL ES 3.0 context" : "cannot make an OpenGL 3.3 core context";
    eglTerminate(display);
    return nullptr;
  }
  std::unique_ptr<OffscreenContext> c(new OffscreenContext());
  c->display_ = display;
  c->context_ = context;
  c->gles_ = gles;
  // On failure c goes out of scope here, and its destructor destroys the context.
  if (!c->MakeCurrent()) {
    error = "cannot make the off-screen context current (no surfaceless contexts?)";
    return nullptr;
  }
  return c;
}

OffscreenContext::~OffscreenContext() {
  if (!display_) return;
  // Unbinds first, because EGL puts off destroying a context while it is still current.
  eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (context_) eglDestroyContext(display_, context_);
  // The display stays initialised for the next context: terminating it unloads the driver,
  // whose left-over allocations then show up as leaks nobody can name, and loading it again
  // costs a noticeable part of a second.
}

// Holds for the calling thread only. With no surface there is no default framebuffer to draw to,
// so a framebuffer object must be bound.
bool OffscreenContext::MakeCurrent() {
  return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE,
                        static_cast<EGLContext>(context_)) == EGL_TRUE;
}

void* OffscreenContext::Proc(const char* name) {
  return reinterpret_cast<void*>(eglGetProcAddress(name));
}

}  // namespace rt
