// engine/application.h: app-wide state: quitting, pausing, focus.
#pragma once

namespace engine {

class Application {
 public:
  // Ends the run after this frame: OnApplicationQuit runs on every behaviour, then the process
  // exits with `code`.
  static void Quit(int code = 0);
  static bool isQuitting();
  static bool isPaused();
  static bool isHeadless();
};

}  // namespace engine
