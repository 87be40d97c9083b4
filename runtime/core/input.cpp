/*
 * Answers the game's input and screen queries straight from the shared state, which
 * InputState::BeginFrame updates, so every reader between two updates gets the same pointer,
 * button and key values.
 */
#include "engine/input.h"

#include "runtime/core/frame_state.h"

namespace engine {

// Buttons outside 0 to 2 become -1, and the callers then answer false without touching the arrays.
static int ButtonIndex(int b) { return b >= 0 && b < rt::InputState::kButtons ? b : -1; }
Vec2 Input::mousePosition() { return rt::InputNow().position; }
bool Input::GetMouseButtonDown(int b) { return ButtonIndex(b) >= 0 && rt::InputNow().down[b]; }
bool Input::GetMouseButton(int b) { return ButtonIndex(b) >= 0 && rt::InputNow().held[b]; }
bool Input::GetMouseButtonUp(int b) { return ButtonIndex(b) >= 0 && rt::InputNow().up[b]; }
bool Input::GetKeyDown(Key k) { return rt::InputNow().keyDown[static_cast<size_t>(k)]; }
bool Input::GetKey(Key k) { return rt::InputNow().keyHeld[static_cast<size_t>(k)]; }
bool Input::GetKeyUp(Key k) { return rt::InputNow().keyUp[static_cast<size_t>(k)]; }
float Input::mouseScrollDelta() { return rt::InputNow().scroll; }

int Screen::width() { return rt::App().screenWidth; }
int Screen::height() { return rt::App().screenHeight; }

}  // namespace engine
