/*
 * Reads and sets flags in the shared application state; the first quit request fixes the exit
 * code, and later ones leave it.
 */
#include "engine/application.h"

#include "runtime/core/frame_state.h"

namespace engine {

void Application::Quit(int code) {
  auto& a = rt::App();
  if (!a.quitRequested) a.quitCode = code;
  a.quitRequested = true;
}
bool Application::isQuitting() { return rt::App().quitRequested; }
bool Application::isPaused() { return rt::App().paused; }
bool Application::isHeadless() { return rt::App().headless; }

}  // namespace engine
