// runtime/window/window_geometry.h: the window's size and position kept between runs.
//
// - Kept in the preference store under "WindowX", "WindowY", "WindowWidth", "WindowHeight",
//   written once when the window closes (not while it is dragged).
// - A kept place is used only when a grabbable part (48 px square) of the window would still be on
//   one of the displays (a monitor may have gone since); otherwise the window opens centred. A kept
//   size is shrunk, aspect kept, to fit the largest display.
#pragma once

#include <optional>
#include <vector>

namespace rt {

struct WindowRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// The kept rectangle, or nothing when no complete one is kept.
std::optional<WindowRect> LoadWindowGeometry();
void SaveWindowGeometry(const WindowRect& r);

// Where to open a window whose last rectangle was `kept`, given the displays' usable bounds:
// the size shrunk to fit the largest display; `placed` false when the window should be centred.
struct WindowPlacement {
  WindowRect rect;
  bool placed = false;
};
WindowPlacement PlaceWindow(const WindowRect& kept, const std::vector<WindowRect>& displays);

}  // namespace rt
