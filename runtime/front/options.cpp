/*
 * Reads the command line in one pass from left to right and holds the help text. A flag sets its
 * field at once; an option with a value takes the next argument, and any check on it is made where
 * that option is handled. The first bad argument stops the pass with a message, so options before
 * it are already in the result. A repeated option overwrites the earlier value.
 */
#include "runtime/front/options.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace rt {

const char* Usage() {
  return "usage: tessaro [options]\n"
         "  --headless         no window; frames run when the driver steps them\n"
         "  --drive            read driver commands (one JSON object a line) on standard input\n"
         "  --data-dir DIR     writable folder (default $XDG_DATA_HOME/tessaro)\n"
         "  --assets DIR       built data tree (default: the one the build made)\n"
         "  --scene NAME       first scene (default GameLoader)\n"
         "  --seed N           seed of the random generator, for repeatable runs\n"
         "  --record FILE      write every input of the run to FILE (JSON lines)\n"
         "  --replay FILE      play a recorded run back, then read the driver with "
         "--drive\n"
         "  --verbose          keep the engine log on\n"
         "  --window WxH       window size (default 540x1170)\n"
         "  --gles             OpenGL ES 3.0 context instead of desktop OpenGL 3.3\n"
         "  --fps              frames a second and frame time by pass in the window's title\n"
         "  --version          prints the version and exits\n"
         "  --help             this text\n";
}

namespace {
// Accepts only text that is a number to its last character: for "12x" from_chars stops at the x,
// so p falls short of the end and the answer is false. Empty text, spaces, a leading plus and
// overflow fail as well, and so does a minus for the unsigned seed.
template <class T>
bool ParseNumber(std::string_view s, T& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}
}  // namespace

bool ParseOptions(int argc, const char* const* argv, AppOptions& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    auto value = [&](std::string_view& v) {
      // An argument starting with "--" counts as the next option, so "--scene --drive" reports a
      // missing value instead of taking "--drive" as the scene.
      if (i + 1 >= argc || std::strncmp(argv[i + 1], "--", 2) == 0) {
        error = std::string(a) + " needs a value";
        return false;
      }
      // Advancing i here keeps the loop from reading the value as an option.
      v = argv[++i];
      return true;
    };
    std::string_view v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--drive") {
      o.drive = true;
    } else if (a == "--verbose") {
      o.verbose = true;
    } else if (a == "--gles") {
      o.gles = true;
    } else if (a == "--fps") {
      o.showFrameRate = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--data-dir") {
      if (!value(v)) return false;
      o.dataDir = v;
    } else if (a == "--assets") {
      if (!value(v)) return false;
      o.assetsDir = v;
    } else if (a == "--record") {
      if (!value(v)) return false;
      o.record = v;
    } else if (a == "--replay") {
      if (!value(v)) return false;
      o.replay = v;
    } else if (a == "--scene") {
      if (!value(v)) return false;
      if (v.empty() || v.find('/') != std::string_view::npos ||
          v.find("..") != std::string_view::npos) {
        error = "--scene takes a scene name, not a path";
        return false;
      }
      o.scene = v;
    } else if (a == "--seed") {
      if (!value(v)) return false;
      if (!ParseNumber(v, o.seed)) {
        error = "--seed takes a whole number, not '" + std::string(v) + "'";
        return false;
      }
      // Tells an explicit seed of 0 apart from no seed at all.
      o.seeded = true;
    } else if (a == "--window") {
      if (!value(v)) return false;
      size_t x = v.find('x');
      int w = 0, h = 0;
      // A missing x is tested first, because npos + 1 wraps to 0 and the whole text would be
      // parsed as the height. "800x600" splits at 3 into 800 and 600.
      if (x == std::string_view::npos || !ParseNumber(v.substr(0, x), w) ||
          !ParseNumber(v.substr(x + 1), h) || w < 64 || h < 64 || w > 8192 || h > 8192) {
        error = "--window takes WIDTHxHEIGHT from 64x64 to 8192x8192, not '" + std::string(v) + "'";
        return false;
      }
      o.width = w;
      o.height = h;
      o.windowGiven = true;
    } else {
      error = "unknown option '" + std::string(a) + "'";
      return false;
    }
  }
  return true;
}

}  // namespace rt
