// shell/board_hooks_install.h: the shell's side of the board's hooks (board/board_hooks.h).
//
// Rules:
// - InstallBoardHooks sets every board hook that is still unset: the revive and result panels
//   and the open-panel list through the game's panel manager, the camera rig through the tool
//   handles. A hook a test or tool has set already keeps its handler.
// - The handlers reach the managers when they run, so one install serves every later game scene.
#pragma once

void InstallBoardHooks();
