// runtime/render/render_host.h: where frames are drawn on demand: the window front's renderer
// while a window exists, otherwise a lazily made off-screen EGL renderer (kept until the render
// module shuts down).
#pragma once

#include <optional>
#include <string>

#include "engine/camera.h"
#include "engine/texture.h"

namespace rt {

class GlRenderer;

// The window front hands over its renderer (null when the window closes). Its context must be
// current on the main thread whenever drivers or game code ask for a frame.
void SetWindowRenderer(GlRenderer* renderer);
GlRenderer* WindowRenderer();
// Which GL the off-screen renderer asks EGL for (desktop 3.3 core by default).
void SetOffscreenGles(bool gles);

// Draws the current state once at width x height and reads it back; nullopt with `error` set
// when no GL can be had.
std::optional<engine::Image> RenderOnce(int width, int height, const engine::Camera* camera,
                                        bool withUi, std::string& error);
// Drops the off-screen renderer and its context.
void ReleaseOffscreen();

}  // namespace rt
