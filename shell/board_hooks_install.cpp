/*
 * Connects the board to the shell by filling its empty hooks with captureless lambdas, which look
 * up the panel manager and tool handles on each call.
 */
#include "shell/board_hooks_install.h"

#include "board/board_hooks.h"
#include "shell/game_panels.h"
#include "shell/game_ui_manager.h"
#include "shell/tools_manager.h"

void InstallBoardHooks() {
  BoardHooks& h = BoardHooks::Get();
  // The game's panels open by type; a missing template is logged by the panel manager.
  if (!h.showRevive)
    h.showRevive = [] {
      Pairo::UIManager::Instance().ShowPanel<Pairo::Panel_Revive>(panelLevel::Normal);
    };
  if (!h.showWin)
    h.showWin = [] {
      auto* result =
          Pairo::UIManager::Instance().ShowPanel<Pairo::Panel_GameOver>(panelLevel::Normal);
      // ShowPanel answers null when the template is missing, so the win choice is made only on a
      // panel that exists.
      if (result) result->ChoosePanel(true);
    };
  if (!h.openPanels) h.openPanels = [] { return Pairo::UIManager::Instance().OpenPanelNames(); };
  if (!h.cameraRig)
    h.cameraRig = []() -> const void* {
      CameraHandle* handle = ToolsManager::Instance().CaH.get();
      // The rig counts as present only when the handle also has its main camera; a handle without
      // one reads as null.
      return handle && handle->m_camMain ? handle : nullptr;
    };
  if (!h.placeCamera)
    h.placeCamera = [](const engine::Vec3& target) {
      ToolsManager& tools = ToolsManager::Instance();
      tools.SetMandatoryCamera(target);
      tools.SetAnimCamera2(target);
    };
}
