// tessaro: parses the options, starts the engine on the first scene and hands it to a front.
#include <cstdio>
#include <optional>
#include <random>
#include <string>

#include "engine/device.h"
#include "engine/log.h"
#include "runtime/core/engine.h"
#include "runtime/core/front_state.h"
#include "runtime/front/headless_front.h"
#include "runtime/front/options.h"
#include "runtime/front/replay.h"
#include "runtime/render/render_host.h"
#include "runtime/window/window_front.h"
#include "services/deployment_settings.h"

int main(int argc, char** argv) {
  rt::AppOptions opts;
  std::string error;
  // A parse failure prints the reason and the usage to stderr and exits with 2. The version and
  // help requests below print to stdout and exit with 0, before an engine exists.
  if (!rt::ParseOptions(argc, argv, opts, error)) {
    std::fprintf(stderr, "tessaro: %s\n%s", error.c_str(), rt::Usage());
    return 2;
  }
  if (opts.version) {
    std::printf("tessaro %s\n", engine::Device::appVersion().c_str());
    return 0;
  }
  if (opts.help) {
    std::fputs(rt::Usage(), stdout);
    std::fputs("\n", stdout);
    std::fputs(Lumo::DeploymentSettings::Help(), stdout);
    return 0;
  }

  // Lives in main's scope because both fronts get a plain pointer into it, null when no replay was
  // asked for.
  std::optional<rt::Replay> replay;
  if (!opts.replay.empty()) {
    replay = rt::ReadReplay(opts.replay, error);
    if (!replay) {
      std::fprintf(stderr, "tessaro: %s\n", error.c_str());
      return 2;
    }
    std::string warning = rt::VersionWarning(*replay, engine::Device::appVersion());
    if (!warning.empty()) std::fprintf(stderr, "tessaro: warning: %s\n", warning.c_str());
    // Changes opts, so it has to run before the seed check below and before opts is copied into
    // eo.
    rt::StartLikeReplay(*replay, opts);
  }
  if (!opts.record.empty() && !opts.seeded) {
    // A recording needs the seed it ran with.
    std::random_device device;
    // The first 32-bit draw becomes the high half and the second the low half: draws 1 and 2 give
    // 0x0000000100000002. The cast comes before the shift, since a 32-bit value cannot be shifted
    // by 32.
    opts.seed = (uint64_t(device()) << 32) | device();
    opts.seeded = true;
  }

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
  // Declared after the engine it is given, so it is destroyed first. It is set up before the first
  // scene loads, and an unwritable file ends the run with 2.
  std::optional<rt::Recorder> recorder;
  if (!opts.record.empty()) {
    recorder.emplace(engine, opts.record, opts.seed, opts.scene);
    if (!recorder->ok()) {
      std::fprintf(stderr, "tessaro: cannot write the recording %s\n", opts.record.c_str());
      return 2;
    }
  }
  engine.LoadFirstScene(opts.scene);
  // The loader takes the splash away when it is ready; a scene started by name has no loader.
  if (opts.scene != rt::AppOptions{}.scene) rt::SetSplashVisible(false);

  rt::SetOffscreenGles(opts.gles);  // headless screenshots use the same kind of context
  if (opts.headless) return rt::RunHeadless(engine, opts.drive, replay ? &*replay : nullptr);
  rt::WindowOptions wo;
  wo.width = opts.width;
  wo.height = opts.height;
  wo.gles = opts.gles;
  wo.showFrameRate = opts.showFrameRate;
  wo.drive = opts.drive;
  // A size given in the options wins over the last window geometry.
  wo.keepLastGeometry = !opts.windowGiven;
  wo.replay = replay ? &*replay : nullptr;
  return rt::RunWindowFront(engine, wo);
}
