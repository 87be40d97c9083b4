#include "runtime/window/window_front.h"

#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/input.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/texture.h"
#include "runtime/core/front_state.h"
#include "runtime/front/driver.h"
#include "runtime/front/front_loop.h"
#include "runtime/front/replay.h"
#include "runtime/render/gl_renderer.h"
#include "runtime/render/render_host.h"
#include "runtime/window/letterbox.h"
#include "runtime/window/splash.h"
#include "runtime/window/window_geometry.h"

namespace rt {

namespace {

using Clock = std::chrono::steady_clock;

// Lines from standard input, read on their own thread so the window stays responsive.
class LineReader {
 public:
  LineReader() : thread_([this] { Run(); }) { thread_.detach(); }
  // The next line if one is waiting; `eof` turns true once input has ended and all were taken.
  std::optional<std::string> Next(bool& eof) {
    std::lock_guard lock(mutex_);
    if (!lines_.empty()) {
      std::string l = std::move(lines_.front());
      lines_.pop_front();
      return l;
    }
    eof = ended_;
    return std::nullopt;
  }

 private:
  void Run() {
    std::string line;
    while (ReadDriverLine(std::cin, line)) {
      std::lock_guard lock(mutex_);
      lines_.push_back(line);
    }
    std::lock_guard lock(mutex_);
    ended_ = true;
  }
  std::mutex mutex_;
  std::deque<std::string> lines_;
  bool ended_ = false;
  std::thread thread_;
};

std::optional<engine::Key> MapKey(SDL_Keycode k) {
  switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return engine::Key::Escape;
    case SDLK_SPACE:
      return engine::Key::Space;
    case SDLK_RETURN:
      return engine::Key::Return;
    case SDLK_BACKSPACE:
      return engine::Key::Backspace;
    case SDLK_LEFT:
      return engine::Key::Left;
    case SDLK_RIGHT:
      return engine::Key::Right;
    case SDLK_UP:
      return engine::Key::Up;
    case SDLK_DOWN:
      return engine::Key::Down;
    default:
      return std::nullopt;
  }
}

// The game's icon from the data tree (the generator draws it); the window system's default
// when it is missing.
void SetIcon(SDL_Window* window) {
  std::string path = engine::Paths::assetsPath() + "/Icons/tessaro-128.png";
  auto bytes = engine::files::ReadAll(path);
  std::optional<engine::Image> img = bytes ? engine::DecodeImage(*bytes, path) : std::nullopt;
  if (!img) {
    engine::Log::Warning("[window] no icon at " + path);
    return;
  }
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(img->rgba.data(), img->width, img->height, 32,
                                                      img->width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) return;
  SDL_SetWindowIcon(window, s);  // SDL copies the pixels
  SDL_FreeSurface(s);
}

// Where the window opens: its last place and size when it has them and they still fit.
WindowPlacement InitialPlacement(const WindowOptions& o) {
  WindowPlacement p;
  p.rect = {0, 0, o.width, o.height};
  if (!o.keepLastGeometry) return p;
  std::vector<WindowRect> displays;
  for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
    SDL_Rect b;
    if (SDL_GetDisplayUsableBounds(i, &b) == 0) displays.push_back({b.x, b.y, b.w, b.h});
  }
  if (std::optional<WindowRect> kept = LoadWindowGeometry()) return PlaceWindow(*kept, displays);
  // The first start: the tall portrait frame would not fit a landscape laptop screen, so the
  // window starts as large as fits, centred; the game's frame keeps its size, scaled.
  p = PlaceWindow(p.rect, displays);
  p.placed = false;
  return p;
}

// Frames drawn a second and their mean time, and once a second one frame timed by pass (that
// frame waits for the GPU after each pass, so it is a little dearer than the others).
class FrameMeter {
 public:
  // Before a frame is drawn: whether this one is to be timed by pass.
  bool TimeThisFrame() const { return timePasses_; }
  // After a frame was drawn in `ms`; a line to show once a second, else empty.
  std::string Drawn(double ms, const GlRenderer::PassTimes* passes) {
    auto now = Clock::now();
    if (!started_) {
      started_ = true;
      start_ = now;
    }
    ++frames_;
    sum_ += ms;
    if (passes) {
      passes_ = *passes;
      timePasses_ = false;
    }
    double seconds = std::chrono::duration<double>(now - start_).count();
    if (seconds < 1) return {};
    char line[200];
    std::snprintf(line, sizeof line,
                  "%.0f fps, %.1f ms a frame (by pass: 3D %.1f, shadow %.1f, masks %.1f, outline "
                  "%.1f, smoothing %.1f, UI %.1f)",
                  frames_ / seconds, sum_ / frames_, passes_.collect + passes_.main, passes_.shadow,
                  passes_.masks, passes_.outline, passes_.smooth, passes_.ui);
    frames_ = 0;
    sum_ = 0;
    start_ = now;
    timePasses_ = true;
    return line;
  }

 private:
  bool started_ = false;
  Clock::time_point start_;
  int frames_ = 0;
  double sum_ = 0;
  bool timePasses_ = true;
  GlRenderer::PassTimes passes_;
};

class Window {
 public:
  Window(Engine& engine, const WindowOptions& o) : engine_(engine), opts_(o) {}
  ~Window() {
    SetWindowRenderer(nullptr);
    renderer_.reset();
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    // SDL video and the GL library stay loaded until the process ends: unloading the GL driver
    // leaves allocations behind that leak checkers cannot attribute, and the window front runs
    // once per process anyway.
  }

  bool Open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error = std::string("cannot start SDL video: ") + SDL_GetError();
      return false;
    }
    if (SDL_GL_LoadLibrary(nullptr) != 0) {
      error = std::string("cannot load the GL library: ") + SDL_GetError();
      return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        opts_.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, opts_.gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the renderer draws into its own targets
    WindowPlacement at = InitialPlacement(opts_);
    window_ = SDL_CreateWindow("Tessaro", at.placed ? at.rect.x : SDL_WINDOWPOS_CENTERED,
                               at.placed ? at.rect.y : SDL_WINDOWPOS_CENTERED, at.rect.width,
                               at.rect.height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
      error = std::string("cannot open the window: ") + SDL_GetError();
      return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
      error =
          std::string(opts_.gles ? "no OpenGL ES 3.0 context: " : "no OpenGL 3.3 core context: ") +
          SDL_GetError();
      return false;
    }
    SetIcon(window_);
    SDL_GL_MakeCurrent(window_, context_);
    SDL_GL_SetSwapInterval(1);
    // Compiled shader programs are kept in the data folder: later starts skip the compiler.
    // One file for each kind of context, so switching between them keeps both.
    renderer_ = GlRenderer::Create(&SDL_GL_GetProcAddress, opts_.gles, error,
                                   engine::Paths::persistentDataPath() +
                                       (opts_.gles ? "/gles-programs.bin" : "/gl-programs.bin"));
    if (!renderer_) return false;
    engine::Log::Info("[window] " + renderer_->description() + ", " +
                      std::to_string(renderer_->programsFromCache()) + " shader programs kept");
    SetWindowRenderer(renderer_.get());
    engine_.SetScreenSize(opts_.width, opts_.height);
    return true;
  }

  // Window events into engine input; false once the window was closed. Without `input` only a
  // close counts (a replay plays its own input and pauses).
  bool Pump(bool input = true) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      bool closes = e.type == SDL_QUIT ||
                    (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE);
      if (!input && !closes) continue;
      switch (e.type) {
        case SDL_QUIT:
          return false;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_CLOSE) return false;
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
              e.window.event == SDL_WINDOWEVENT_MINIMIZED)
            engine_.SetPaused(true);
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
              e.window.event == SDL_WINDOWEVENT_RESTORED)
            engine_.SetPaused(false);
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
          int button = e.button.button == SDL_BUTTON_LEFT    ? 0
                       : e.button.button == SDL_BUTTON_RIGHT ? 1
                                                             : 2;
          InputEvent ev{e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::PointerDown
                                                      : InputEvent::Kind::PointerUp};
          ev.position = ToGame(e.button.x, e.button.y);
          ev.button = button;
          engine_.QueueInput(ev);
          break;
        }
        case SDL_MOUSEMOTION: {
          InputEvent ev{InputEvent::Kind::PointerMove};
          ev.position = ToGame(e.motion.x, e.motion.y);
          engine_.QueueInput(ev);
          break;
        }
        case SDL_MOUSEWHEEL: {
          InputEvent ev{InputEvent::Kind::Scroll};
          ev.scroll = static_cast<float>(e.wheel.y);
          engine_.QueueInput(ev);
          break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
          if (e.key.repeat) break;
          if (auto k = MapKey(e.key.keysym.sym)) {
            InputEvent ev{e.type == SDL_KEYDOWN ? InputEvent::Kind::KeyDown
                                                : InputEvent::Kind::KeyUp};
            ev.key = *k;
            engine_.QueueInput(ev);
          }
          break;
        default:
          break;
      }
    }
    return true;
  }

  // Keeps the window's place and size for the next run (a minimised window keeps the last ones).
  void SaveGeometry() const {
    if (!opts_.keepLastGeometry || !window_) return;
    if (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_FULLSCREEN)) return;
    WindowRect r;
    SDL_GetWindowPosition(window_, &r.x, &r.y);
    SDL_GetWindowSize(window_, &r.width, &r.height);
    SaveWindowGeometry(r);
  }

  void Draw() {
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    if (SplashVisible()) {
      if (splash_.width == 0) splash_ = MakeSplash(opts_.width, opts_.height);
      renderer_->DrawFullscreenImage(splash_, 1, dw, dh);
    } else {
      const bool timed = opts_.showFrameRate && meter_.TimeThisFrame();
      auto start = Clock::now();
      if (timed) renderer_->SetPassTiming(true);
      renderer_->RenderFrame(opts_.width, opts_.height);
      if (timed) renderer_->SetPassTiming(false);
      ShakeOffset shake = CurrentShake();
      Letterbox box = Letterbox::Fit(opts_.width, opts_.height, dw, dh);
      renderer_->Present(dw, dh, static_cast<int>(box.x + shake.x * box.scale),
                         static_cast<int>(box.y + shake.y * box.scale),
                         static_cast<int>(opts_.width * box.scale),
                         static_cast<int>(opts_.height * box.scale));
      if (opts_.showFrameRate) {
        renderer_->Finish();  // the frame's whole cost, not only what was queued
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        std::string line = meter_.Drawn(ms, timed ? &renderer_->passTimes() : nullptr);
        if (!line.empty()) {
          SDL_SetWindowTitle(window_, ("Tessaro - " + line).c_str());
          engine::Log::Info("[window] " + line);
        }
      }
    }
    SDL_GL_SwapWindow(window_);
  }

 private:
  // Window coordinates -> game screen pixels, undoing the letterbox (and high-DPI scaling).
  engine::Vec2 ToGame(int x, int y) const {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    float px = ww > 0 ? static_cast<float>(x) * dw / ww : 0,
          py = wh > 0 ? static_cast<float>(y) * dh / wh : 0;
    return Letterbox::Fit(opts_.width, opts_.height, dw, dh).ToGame({px, py});
  }

  Engine& engine_;
  WindowOptions opts_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::unique_ptr<GlRenderer> renderer_;
  engine::Image splash_;
  FrameMeter meter_;
};

}  // namespace

int RunWindowFront(Engine& engine, const WindowOptions& options) {
  Window window(engine, options);
  std::string error;
  if (!window.Open(error)) {
    std::fprintf(stderr, "tessaro: %s\n", error.c_str());
    return 1;
  }
  std::unique_ptr<Driver> driver;
  std::unique_ptr<LineReader> reader;
  bool open = true;
  if (options.drive) {
    driver = std::make_unique<Driver>(engine);
    // Stepped frames pump window events too, so input and closing still work during long steps;
    // only the last frame of a step is drawn, which keeps long steps fast.
    driver->SetStepper([&](int frames, float dt) {
      for (int i = 0; i < frames && open && !engine.quitRequested(); ++i) {
        open = window.Pump();
        engine.Frame(dt);
      }
      if (open) window.Draw();
    });
    reader = std::make_unique<LineReader>();
  }

  if (options.replay) {
    Driver player(engine);
    auto frameStart = Clock::now();
    int64_t frames = PlayReplay(engine, *options.replay, player, [&](float dt) {
      open = window.Pump(false);
      if (!open) return false;
      window.Draw();
      frameStart += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<float>(dt));
      std::this_thread::sleep_until(frameStart);
      return true;
    });
    if (!options.drive) std::cout << ReplayDone(frames).dump() << std::endl;
  }

  // Without a target frame rate the buffer swap keeps the pace of the display.
  FramePacer pacer(0);
  while (open && !engine.quitRequested()) {
    if (driver) {
      auto start = Clock::now();
      open = window.Pump();
      if (!open) break;
      bool eof = false;
      AnswerDriverLines(
          *driver, engine,
          [&]() -> std::optional<std::string> {
            if (!open) return std::nullopt;
            return reader->Next(eof);
          },
          std::cout);
      if (eof || driver->quitRequested()) break;
      window.Draw();
      // Idle between commands: a calm 30 frames a second is plenty for watching.
      std::this_thread::sleep_until(start + std::chrono::milliseconds(33));
      continue;
    }
    float dt = pacer.WaitForFrame();
    open = window.Pump();
    if (!open) break;
    engine.Frame(dt);
    window.Draw();
  }
  window.SaveGeometry();
  engine.RunQuitHooks();
  return driver && driver->quitRequested() ? 0 : engine.quitCode();
}

}  // namespace rt
