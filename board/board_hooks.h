// board/board_hooks.h: what the board asks of the game around it (sounds, the result and revive
// panels, the framework's panels). Sounds go to the audio manager; the HUD and panel code
// install their handlers when they start, until then the panel hooks log what they would do,
// so a board runs on its own in tests and tools. The framework panel test asks the framework's
// panel manager.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct BoardHooks {
  // A one-shot sound by file name ("touchButton.mp3").
  std::function<void(const std::string& sound)> playSound;
  // The tray is full: open the revive panel.
  std::function<void()> showRevive;
  // The board is cleared: open the result panel with a win.
  std::function<void()> showWin;
  // A framework panel or alert is open (the board then blocks taps as for a game panel).
  std::function<bool()> frameworkPanelOpen;
  // Names of the open game panels, for the driver's "board" answer.
  std::function<std::vector<std::string>()> openPanels;

  static BoardHooks& Get();
  // Back to the logging defaults.
  static void Reset();
};
