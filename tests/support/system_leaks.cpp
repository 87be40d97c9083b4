// Mesa's drivers, SDL's D-Bus and X11 connections and the audio stack keep allocations for the
// life of the process; they are not ours to report.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libEGL_mesa\nleak:libgallium\nleak:libLLVM\nleak:libglapi\nleak:dri_gbm\n"
         "leak:libGLX_mesa\nleak:llvmpipe\nleak:libdrm\nleak:libdbus\nleak:libX11\n";
}
