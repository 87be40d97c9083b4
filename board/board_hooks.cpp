#include "board/board_hooks.h"

#include "engine/canvas.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "services/audio_manager.h"
#include "shell/game_panels.h"
#include "shell/game_ui_manager.h"
#include "ui/ui_manager.h"

namespace {
BoardHooks Defaults() {
  BoardHooks h;
  h.playSound = [](const std::string& sound) { Lumo::AudioManager::Instance().PlayOneShot(sound); };
  // The game's panels open by type; a missing template is logged by the panel manager.
  h.showRevive = [] {
    Pairo::UIManager::Instance().ShowPanel<Pairo::Panel_Revive>(panelLevel::Normal);
  };
  h.showWin = [] {
    auto* result =
        Pairo::UIManager::Instance().ShowPanel<Pairo::Panel_GameOver>(panelLevel::Normal);
    if (result) result->ChoosePanel(true);
  };
  h.frameworkPanelOpen = [] {
    auto& panels = Lumo::UIManager::Instance();
    for (auto& [path, panel] : panels.GetAllPanel())
      if (panel) return true;
    if (engine::Canvas* alerts = panels.AlertCanvas())
      for (engine::Node* c : alerts->node()->children())
        if (c->activeSelf() && !c->IsDestroying()) return true;
    return false;
  };
  h.openPanels = [] { return Pairo::UIManager::Instance().OpenPanelNames(); };
  return h;
}
}  // namespace

BoardHooks& BoardHooks::Get() {
  static BoardHooks hooks = Defaults();
  return hooks;
}

void BoardHooks::Reset() { Get() = Defaults(); }
