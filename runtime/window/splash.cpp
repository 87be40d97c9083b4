/*
 * Builds the start-up picture in memory as RGBA bytes, row after row without padding. MakeSplash
 * fills a vertical gradient, then has DrawText blend the title over it through SDL_ttf. If the
 * font library cannot start, or no font opens, the gradient is returned alone. The behaviour
 * registered at the end hides the splash from its Start.
 */
#include "runtime/window/splash.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

#include "engine/behaviour.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "runtime/core/front_state.h"

namespace rt {

namespace {
constexpr const char* kFontPaths[] = {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
                                      "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};

void DrawText(engine::Image& img, const char* text, int size, int centreY, SDL_Color colour,
              int shadow) {
  TTF_Font* font = nullptr;
  // The first path that opens wins, so the order of the list is the order of preference.
  for (const char* path : kFontPaths)
    if ((font = TTF_OpenFont(path, size))) break;
  if (!font) {
    engine::Log::Warning("[window] no font for the splash title");
    return;
  }
  SDL_Surface* raw = TTF_RenderUTF8_Blended(font, text, colour);
  TTF_CloseFont(font);
  if (!raw) return;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);  // bytes r, g, b, a
  SDL_FreeSurface(raw);
  if (!s) return;
  // Text larger than the picture gives a negative start here; the bounds test in the loop clips
  // it.
  int x0 = (img.width - s->w) / 2, y0 = centreY - s->h / 2;
  // Pass 0 lays the shadow down and to the right, pass 1 the text over it; swapped, the shadow
  // would darken the letters.
  for (int pass = 0; pass < 2; ++pass) {
    int off = pass == 0 ? shadow : 0;
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x) {
        int tx = x0 + x + off, ty = y0 + y + off;
        if (tx < 0 || ty < 0 || tx >= img.width || ty >= img.height) continue;
        // Rows are stepped by pitch, since SDL may pad them beyond width * 4.
        const uint8_t* src = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
        uint8_t* dst = &img.rgba[(static_cast<size_t>(ty) * img.width + tx) * 4];
        // The shadow has a quarter of the glyph's coverage: over a channel of 200, a solid glyph
        // pixel gives 200 * 0.75 + 40 * 0.25 = 160.
        float a = src[3] / 255.0f * (pass == 0 ? 0.25f : 1.0f);
        for (int c = 0; c < 3; ++c) {
          float v = pass == 0 ? 40.0f : src[c];
          dst[c] = static_cast<uint8_t>(dst[c] * (1 - a) + v * a);
        }
      }
  }
  SDL_FreeSurface(s);
}
}  // namespace

engine::Image MakeSplash(int width, int height) {
  engine::Image img;
  // Window::Draw takes a width of 0 to mean "not built yet", so the result is at least one pixel
  // each way.
  img.width = std::max(1, width);
  img.height = std::max(1, height);
  img.rgba.resize(static_cast<size_t>(img.width) * img.height * 4);
  // Warm peach at the top to sky blue at the bottom.
  const float top[3] = {255, 196, 150}, bottom[3] = {120, 186, 245};
  for (int y = 0; y < img.height; ++y) {
    // Runs from 0 in the first row to 1 in the last; the max avoids dividing by zero when there is
    // one row.
    float t = static_cast<float>(y) / std::max(1, img.height - 1);
    for (int x = 0; x < img.width; ++x) {
      uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
      for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(top[c] + (bottom[c] - top[c]) * t);
      p[3] = 255;
    }
  }
  bool started = TTF_WasInit() || TTF_Init() == 0;
  if (started) {
    // At 540 x 1170 this asks for size 108, centred on row 468, with a shadow offset of 4.
    DrawText(img, "Tessaro", std::max(24, img.width / 5), img.height * 2 / 5, {255, 255, 255, 255},
             std::max(2, img.width / 120));
  }
  return img;
}

}  // namespace rt

namespace rt {
namespace {
// For scenes that run without the game's loader (demos, galleries): hides the splash at once.
class RemoveSplashOnStart final : public engine::Behaviour {
 public:
  void Start() override { SetSplashVisible(false); }
};
ENGINE_REGISTER_BEHAVIOUR(RemoveSplashOnStart, "RemoveSplashOnStart");
}  // namespace
}  // namespace rt
