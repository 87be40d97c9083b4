// runtime/front/headless_front.h: runs the game without a window.
//
// With `drive`, frames run only when the driver steps them; lines come from standard input and
// answers go to standard output. End of input runs the quit hooks and exits 0. Without `drive`,
// frames run in real time at the target frame rate (60 when the game sets none) until the game
// quits or the process gets SIGINT/SIGTERM.
#pragma once

#include <istream>
#include <ostream>

#include "runtime/core/engine.h"

namespace rt {

struct Replay;

// With `replay`, plays it first; without `drive` it then prints one JSON line (frames replayed,
// the final hash) and ends; with `drive`, driver commands are read once the replay has ended.
int RunHeadless(Engine& engine, bool drive, const Replay* replay = nullptr);
// The driver loop over any streams (tests use string streams).
int RunDriverLoop(Engine& engine, std::istream& in, std::ostream& out);

}  // namespace rt
