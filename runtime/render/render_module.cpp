// The render module: nothing per frame (fronts draw when they present); it offers the driver's
// "screenshot" command and finds 3D nodes on screen for "tap_node".
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>

#include "engine/camera.h"
#include "engine/driver.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/paths.h"
#include "engine/render.h"
#include "runtime/core/engine.h"
#include "runtime/core/module.h"
#include "runtime/mesh/mesh_library.h"
#include "runtime/render/render_host.h"

namespace rt {
namespace {

// A screenshot replaces a regular file or makes a new one in a folder that is already there;
// it never makes folders, and never replaces a device, a pipe, a socket or a folder.
void CheckScreenshotTarget(const std::string& file) {
  if (file.empty()) throw engine::DriverError("screenshot needs a \"file\"");
  if (file.find('\0') != std::string::npos)
    throw engine::DriverError("screenshot: the file name holds a NUL byte");
  struct stat st {};
  if (::stat(file.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode))
      throw engine::DriverError("screenshot: '" + file + "' is not a regular file");
    return;
  }
  if (errno != ENOENT)
    throw engine::DriverError("screenshot: cannot use '" + file + "': " + std::strerror(errno));
  std::string folder = std::filesystem::path(file).parent_path().string();
  if (folder.empty()) folder = ".";
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    throw engine::DriverError("screenshot: there is no folder '" + folder + "'");
}

engine::Json Screenshot(const engine::Json& request) {
  std::string file = engine::Driver::String(request, "file");
  CheckScreenshotTarget(file);
  std::string error;
  auto img = engine::Renderer::Screenshot(&error);
  if (!img) throw engine::DriverError("screenshot: " + error);
  std::string png = engine::EncodePng(*img);
  if (png.empty() || !engine::files::WriteAtomic(file, png))
    throw engine::DriverError("screenshot: cannot write '" + file + "'");
  return {{"file", file}, {"width", img->width}, {"height", img->height}};
}

class RenderModule final : public Module {
 public:
  RenderModule() {
    engine::Driver::Register("screenshot", Screenshot);
    // Locators outlive engines; one is enough for the process.
    static std::once_flag once;
    std::call_once(once, [] {
      // Hull colliders that name no mesh take the one their node draws.
      SetNodeMeshPath([](const engine::Node& node) {
        auto* mr = node.GetBehaviour<engine::MeshRenderer>();
        return mr ? mr->mesh : std::string();
      });
      engine::Driver::AddScreenLocator([](const engine::Node& node) -> std::optional<engine::Vec2> {
        if (node.rect()) return std::nullopt;  // UI nodes belong to the canvas
        engine::Camera* cam = engine::Camera::main();
        if (!cam || !cam->isActiveAndEnabled()) return std::nullopt;
        engine::Vec3 s = cam->WorldToScreenPoint(node.position());
        if (s.z <= 0) return std::nullopt;
        return engine::Vec2{s.x, s.y};
      });
    });
  }
  const char* name() const override { return "render"; }
  void Shutdown() override {
    engine::Driver::Unregister("screenshot");
    ReleaseOffscreen();
  }
};

}  // namespace

RT_REGISTER_MODULE(Render, 500, [](Engine&) { return std::make_unique<RenderModule>(); });

}  // namespace rt
