// runtime/front/options.h: the command line of the game.
#pragma once

#include <cstdint>
#include <string>

namespace rt {

struct AppOptions {
  bool headless = false;
  bool drive = false;
  bool verbose = false;
  bool gles = false;
  bool showFrameRate = false;  // --fps
  bool help = false;
  bool version = false;
  bool windowGiven = false;  // --window named a size (else the window may keep its last one)
  bool seeded = false;
  uint64_t seed = 0;
  int width = 540, height = 1170;
  std::string dataDir, assetsDir;
  std::string record, replay;  // files of a recorded game
  std::string scene = "GameLoader";
};

// Fills `out`; on a bad command line answers false with `error` saying what is wrong.
bool ParseOptions(int argc, const char* const* argv, AppOptions& out, std::string& error);
const char* Usage();

}  // namespace rt
