// tessaro: parses the options, starts the engine on the first scene and hands it to a front.
#include <cstdio>
#include <string>

#include "engine/log.h"
#include "runtime/core/engine.h"
#include "runtime/front/headless_front.h"
#include "runtime/front/options.h"
#include "services/deployment_settings.h"
#ifdef TESSARO_HAS_WINDOW
#include "runtime/window/window_front.h"
#endif
#ifdef TESSARO_HAS_RENDER
#include "runtime/render/render_host.h"
#endif

int main(int argc, char** argv) {
  rt::AppOptions opts;
  std::string error;
  if (!rt::ParseOptions(argc, argv, opts, error)) {
    std::fprintf(stderr, "tessaro: %s\n%s", error.c_str(), rt::Usage());
    return 2;
  }
  if (opts.help) {
    std::fputs(rt::Usage(), stdout);
    std::fputs("\n", stdout);
    std::fputs(Lumo::DeploymentSettings::Help(), stdout);
    return 0;
  }
#ifndef TESSARO_HAS_WINDOW
  if (!opts.headless) {
    std::fprintf(stderr, "tessaro: this build has no window front yet; run with --headless\n");
    return 2;
  }
#endif

  rt::EngineOptions eo;
  eo.dataDir = opts.dataDir;
  eo.assetsDir = opts.assetsDir;
  eo.seed = opts.seed;
  eo.seeded = opts.seeded;
  eo.verbose = opts.verbose;
  eo.headless = opts.headless;
  eo.screenWidth = opts.width;
  eo.screenHeight = opts.height;
  rt::Engine engine(eo);
  engine.LoadFirstScene(opts.scene);

#ifdef TESSARO_HAS_RENDER
  rt::SetOffscreenGles(opts.gles);  // headless screenshots use the same kind of context
#endif
  if (opts.headless) return rt::RunHeadless(engine, opts.drive);
#ifdef TESSARO_HAS_WINDOW
  rt::WindowOptions wo;
  wo.width = opts.width;
  wo.height = opts.height;
  wo.gles = opts.gles;
  wo.drive = opts.drive;
  return rt::RunWindowFront(engine, wo);
#else
  return 2;
#endif
}
