// runtime/window/window_front.h: the desktop window front (SDL2 + OpenGL).
//
// - The game renders at width x height (portrait 540 x 1170 by default); the window can be
//   resized and shows the frame letterboxed with its aspect kept.
// - Left mouse button is the touch, middle and right buttons 2 and 1, Escape is Back. Closing
//   the window runs the quit hooks; focus loss and minimising run the pause hooks.
// - Title "Tessaro", the game's icon from the data tree ("Icons/tessaro-128.png"). With
//   `showFrameRate` the title also gives, once a second, the frames drawn a second, the mean
//   frame time and one frame's time by pass (the same line goes to the engine log).
// - Vsync on; the game's target frame rate caps the loop.
// - With `drive`, driver lines are read from standard input on a reader thread and executed
//   between frames; frames then advance only through "step" (as headless, so runs repeat), while
//   the window keeps showing the current state. End of input runs the quit hooks and exits 0.
#pragma once

#include "runtime/core/engine.h"

namespace rt {

struct Replay;

struct WindowOptions {
  int width = 540, height = 1170;
  bool gles = false;
  bool drive = false;
  bool showFrameRate = false;
  // Opens at the size and place the window had when it last closed, and keeps them at close
  // (the preference store); the first time, centred and shrunk to fit the screen. The game's
  // frame stays width x height, scaled and letterboxed into the window.
  bool keepLastGeometry = false;
  // Played first, at its recorded pace, with the window's own input left out; without `drive`
  // the playback's last line (frames, hash) is printed and the game goes on live.
  const Replay* replay = nullptr;
};

// Runs until the game quits or the window closes; the exit code.
int RunWindowFront(Engine& engine, const WindowOptions& options);

}  // namespace rt
