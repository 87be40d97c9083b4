/*
 * Checks the letterbox arithmetic on plain numbers, then opens real windows and watches them from
 * inside. A behaviour placed in the scene before RunWindowFront counts its updates, pushes SDL
 * events at fixed frames and records what the game side sees. The call returns after the behaviour
 * has pushed SDL_QUIT, and the test then reads the records. The window tests skip themselves where
 * no display is set.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "engine/application.h"
#include "engine/behaviour.h"
#include "engine/camera.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/render.h"
#include "runtime/core/front_state.h"
#include "runtime/front/replay.h"
#include "runtime/render/render_host.h"
#include "runtime/window/letterbox.h"
#include "runtime/window/window_front.h"
#include "tests/support/engine_fixture.h"

namespace {

TEST(Letterbox, FitsTheFrameAndMapsPointsBack) {
  struct Row {
    int fw, fh, ww, wh;
    float x, y, scale;
  };
  // In the last row both the scale and the bars change: 270/540 = 0.5 is smaller than 2000/1170,
  // so the frame becomes 585 high and (2000 - 585) / 2 = 707.5 is left above it.
  std::vector<Row> rows = {
      {540, 1170, 540, 1170, 0, 0, 1},     // same size
      {540, 1170, 1080, 2340, 0, 0, 2},    // twice as big
      {540, 1170, 1000, 1170, 230, 0, 1},  // wider window: bars left and right
      {540, 1170, 540, 1500, 0, 165, 1},   // taller window: bars above and below
      {540, 1170, 270, 2000, 0, 707.5f, 0.5f},
  };
  for (const Row& r : rows) {
    rt::Letterbox l = rt::Letterbox::Fit(r.fw, r.fh, r.ww, r.wh);
    EXPECT_NEAR(l.x, r.x, 1e-3f) << r.ww << "x" << r.wh;
    EXPECT_NEAR(l.y, r.y, 1e-3f) << r.ww << "x" << r.wh;
    EXPECT_NEAR(l.scale, r.scale, 1e-4f) << r.ww << "x" << r.wh;
    // The window centre is the game's centre; the frame's corner maps to 0, 0.
    engine::Vec2 c = l.ToGame({r.ww / 2.0f, r.wh / 2.0f});
    // In the 270x2000 row the centre (135, 1000) lies 292.5 below the frame's top edge, and 292.5
    // / 0.5 gives 585, half of 1170.
    EXPECT_NEAR(c.x, r.fw / 2.0f, 1e-2f);
    EXPECT_NEAR(c.y, r.fh / 2.0f, 1e-2f);
    engine::Vec2 corner = l.ToGame({l.x, l.y});
    EXPECT_NEAR(corner.x, 0, 1e-3f);
    EXPECT_NEAR(corner.y, 0, 1e-3f);
  }
  // Mapping a point back undoes the scale, so a scale of 0 for an empty window would break ToGame.
  rt::Letterbox degenerate = rt::Letterbox::Fit(540, 1170, 0, 0);
  EXPECT_GT(degenerate.scale, 0) << "a minimised window must not divide by zero";
}

// Drives the window from inside: loses focus, takes a screenshot through the window's
// renderer, then closes the window.
struct Probe : engine::Behaviour {
  int frames = 0;
  std::vector<bool> pauses;
  // Both start at the opposite of what the test expects, so a run that never reaches frame 4 or 6
  // fails.
  bool pausedAfterFocusLoss = false, pausedAfterFocusGain = true;
  bool quitHook = false;
  bool hadWindowRenderer = false;
  std::optional<engine::Image> shot;
  std::string error;
  void Update() override {
    ++frames;
    // A pushed event is only queued, so its effect is read one frame later. Updates must go on
    // while the game is paused, or frame 5 would never come to push the focus gain.
    if (frames == 3) Push(SDL_WINDOWEVENT_FOCUS_LOST);
    if (frames == 4) pausedAfterFocusLoss = engine::Application::isPaused();
    if (frames == 5) Push(SDL_WINDOWEVENT_FOCUS_GAINED);
    if (frames == 6) pausedAfterFocusGain = engine::Application::isPaused();
    // The screenshot has to be taken before the quit, because the window's renderer is gone once
    // the front returns.
    if (frames == 7) {
      hadWindowRenderer = rt::WindowRenderer() != nullptr;
      shot = engine::Renderer::Screenshot(&error);
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    }
    if (frames > 600) std::abort();  // the window never closed
  }
  void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
  void OnApplicationQuit() override { quitHook = true; }
  // SDL copies the event into its queue, so a local variable is enough. ReplayWatcher uses this
  // too.
  static void Push(Uint8 windowEvent) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = windowEvent;
    SDL_PushEvent(&e);
  }
};

// The parameter selects WindowOptions::gles. The replay test uses the fixture through TEST_F, so
// it runs once and must not call GetParam().
class WindowFront : public tessaro::test::EngineTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WindowFront, RunsFramesPausesOnFocusLossAndQuitsOnClose) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    GTEST_SKIP() << "no display: run the window tests under xvfb-run";
  engine::Node* cam = engine::Node::Create("Main Camera");
  auto* c = cam->AddBehaviour<engine::Camera>();
  c->isMain = true;
  c->clearColor = engine::Color(1, 0, 0);
  Probe* probe = engine::Node::Create("probe")->AddBehaviour<Probe>();
  // The splash setting outlasts the run, so it is set back to visible once the front has returned.
  rt::SetSplashVisible(false);
  rt::WindowOptions o;
  o.width = 120;
  o.height = 260;
  o.gles = GetParam();
  int code = rt::RunWindowFront(engine(), o);
  rt::SetSplashVisible(true);
  EXPECT_EQ(code, 0);
  // The probe is read after the window has closed, so the front must leave the scene's nodes
  // alive.
  EXPECT_TRUE(probe->quitHook);
  // The window system may add focus changes of its own; the pushed ones must be seen in order.
  EXPECT_TRUE(probe->pausedAfterFocusLoss);
  EXPECT_FALSE(probe->pausedAfterFocusGain);
  ASSERT_GE(probe->pauses.size(), 2u);
  EXPECT_FALSE(probe->pauses.back());
  EXPECT_TRUE(probe->hadWindowRenderer);
  EXPECT_EQ(rt::WindowRenderer(), nullptr) << "the renderer is handed back when the window closes";
  ASSERT_TRUE(probe->shot) << probe->error;
  EXPECT_EQ(probe->shot->width, 120);
  EXPECT_EQ(probe->shot->height, 260);
  // Four bytes per pixel, row 130, column 60: the middle of the 120x260 picture, where the
  // camera's red clear colour must show.
  const uint8_t* px = &probe->shot->rgba[(130 * 120 + 60) * 4];
  EXPECT_GT(px[0], 240);
  EXPECT_LT(px[1], 20);
}

// Watches what a replay in the window delivers, and tries the window's own input on it.
struct ReplayWatcher : engine::Behaviour {
  int frames = 0;
  std::vector<int> clicks, escapes, paused;
  void Update() override {
    ++frames;
    if (engine::Input::GetMouseButtonDown(0)) clicks.push_back(frames);
    if (engine::Input::GetKeyDown(engine::Key::Escape)) escapes.push_back(frames);
    if (engine::Application::isPaused()) paused.push_back(frames);
    // Frame 2 lies within the eight recorded frames, so neither the click nor the focus loss may
    // reach the game.
    if (frames == 2) {
      SDL_Event click{};
      click.type = SDL_MOUSEBUTTONDOWN;
      click.button.button = SDL_BUTTON_LEFT;
      SDL_PushEvent(&click);
      Probe::Push(SDL_WINDOWEVENT_FOCUS_LOST);
    }
    if (frames == 12) {  // past the recording: the game goes on live until the window closes
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    }
    if (frames > 600) std::abort();
  }
};

TEST_F(WindowFront, PlaysARecordingWithoutTheWindowsOwnInputThenGoesOnLive) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    GTEST_SKIP() << "no display: run the window tests under xvfb-run";
  ReplayWatcher* watcher = engine::Node::Create("watcher")->AddBehaviour<ReplayWatcher>();
  rt::Replay replay;
  // Eight frames of 0.02 s each; the watcher's frames 9 to 12 are then live.
  replay.dts.assign(8, 0.02f);
  rt::Replay::Action escape;
  escape.frame = 5;
  escape.input = rt::InputEvent{rt::InputEvent::Kind::KeyDown};
  escape.input.key = engine::Key::Escape;
  replay.actions.push_back(escape);
  rt::SetSplashVisible(false);
  rt::WindowOptions o;
  o.width = 120;
  o.height = 260;
  o.replay = &replay;
  int code = rt::RunWindowFront(engine(), o);
  rt::SetSplashVisible(true);
  EXPECT_EQ(code, 0);
  EXPECT_GE(watcher->frames, 12) << "the live frames after the recording ran too";
  EXPECT_EQ(watcher->escapes, std::vector<int>{5}) << "the recorded key, on its frame";
  // The list covers the live frames too, so the click must be dropped and not merely held back
  // until the recording ends.
  EXPECT_EQ(watcher->clicks, std::vector<int>{}) << "a click on the window during playback";
  EXPECT_EQ(watcher->paused, std::vector<int>{}) << "focus lost during playback";
}

// Runs the TEST_P once with desktop GL and once with GLES, and names each run after its kind.
INSTANTIATE_TEST_SUITE_P(Gl, WindowFront, ::testing::Values(false, true),
                         [](const auto& testInfo) { return testInfo.param ? "Gles" : "Desktop"; });

}  // namespace
