/*
 * Stores the window's rectangle as four integers in the preferences and decides where a stored one
 * may reopen. Loading and saving both refuse sides under the same minimum. PlaceWindow shrinks the
 * size first and then tests reachability with the shrunk rectangle; it leaves x and y as they
 * were.
 */
#include "runtime/window/window_geometry.h"

#include <algorithm>

#include "engine/prefs.h"

namespace rt {

namespace {
constexpr const char* kX = "WindowX";
constexpr const char* kY = "WindowY";
constexpr const char* kWidth = "WindowWidth";
constexpr const char* kHeight = "WindowHeight";
constexpr int kMinSide = 64;
// A window is reachable when this much of it lies on a display: enough to grab and drag.
constexpr int kReachable = 48;
}  // namespace

std::optional<WindowRect> LoadWindowGeometry() {
  using engine::Prefs;
  // All four keys must exist, so a partial set counts as nothing kept.
  if (!Prefs::HasKey(kX) || !Prefs::HasKey(kY) || !Prefs::HasKey(kWidth) || !Prefs::HasKey(kHeight))
    return std::nullopt;
  WindowRect r{Prefs::GetInt(kX), Prefs::GetInt(kY), Prefs::GetInt(kWidth), Prefs::GetInt(kHeight)};
  if (r.width < kMinSide || r.height < kMinSide) return std::nullopt;
  return r;
}

void SaveWindowGeometry(const WindowRect& r) {
  using engine::Prefs;
  if (r.width < kMinSide || r.height < kMinSide) return;
  Prefs::SetInt(kX, r.x);
  Prefs::SetInt(kY, r.y);
  Prefs::SetInt(kWidth, r.width);
  Prefs::SetInt(kHeight, r.height);
}

WindowPlacement PlaceWindow(const WindowRect& kept, const std::vector<WindowRect>& displays) {
  WindowPlacement out;
  out.rect = kept;
  int maxW = 0, maxH = 0;
  for (const WindowRect& d : displays) {
    maxW = std::max(maxW, d.width);
    maxH = std::max(maxH, d.height);
  }
  if (maxW >= kMinSide && maxH >= kMinSide) {
    // Shrink to the largest display, keeping the aspect so the game is not letterboxed anew.
    float s = std::min(
        {1.0f, static_cast<float>(maxW) / kept.width, static_cast<float>(maxH) / kept.height});
    // For example, 540 x 1170 on a 1920 x 1040 display gives a scale of about 0.889, so roughly
    // 480 x 1040.
    out.rect.width = std::max(kMinSide, static_cast<int>(kept.width * s));
    out.rect.height = std::max(kMinSide, static_cast<int>(kept.height * s));
  }
  for (const WindowRect& d : displays) {
    // Overlap with this display along each axis, negative when they are apart. A window at x 1900
    // on a display ending at 1920 overlaps by 20, too little to count.
    int ox = std::min(out.rect.x + out.rect.width, d.x + d.width) - std::max(out.rect.x, d.x);
    int oy = std::min(out.rect.y + out.rect.height, d.y + d.height) - std::max(out.rect.y, d.y);
    if (ox >= std::min(kReachable, out.rect.width) && oy >= std::min(kReachable, out.rect.height)) {
      out.placed = true;
      break;
    }
  }
  // With no displays the size is unchanged and placed stays false.
  return out;
}

}  // namespace rt
