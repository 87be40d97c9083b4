// board/board_hooks.h: what the board asks of the game around it (sounds, the result and revive
// panels, the open panels, the camera rig). Sounds go to the audio manager and the framework
// panel test asks the framework's panel manager; the game's panels and the camera rig belong to
// the shell, which installs their handlers when the game scene starts (InstallBoardHooks). Until
// then the board logs the panel it would open and leaves the camera where it is, so a board runs
// on its own in tests and tools.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/math.h"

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
  // The camera rig that follows the board: an identity that changes when the rig is made anew,
  // null while the scene has none (or it has no camera).
  std::function<const void*()> cameraRig;
  // Puts the rig's camera on `target` at once and makes `target` the spot it glides back to.
  std::function<void(const engine::Vec3& target)> placeCamera;

  static BoardHooks& Get();
  // Back to the defaults: no panel or camera handlers.
  static void Reset();
};
