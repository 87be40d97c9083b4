/*
 * Holds the single set of hooks, built on first use with handlers for sound and the framework
 * panel test only. The others start empty, so a caller must test them before calling.
 */
#include "board/board_hooks.h"

#include "engine/canvas.h"
#include "engine/node.h"
#include "services/audio_manager.h"
#include "ui/ui_manager.h"

namespace {
BoardHooks Defaults() {
  BoardHooks h;
  h.playSound = [](const std::string& sound) { Lumo::AudioManager::Instance().PlayOneShot(sound); };
  h.frameworkPanelOpen = [] {
    auto& panels = Lumo::UIManager::Instance();
    for (auto& [path, panel] : panels.GetAllPanel())
      if (panel) return true;
    if (engine::Canvas* alerts = panels.AlertCanvas())
      for (engine::Node* c : alerts->node()->children())
        if (c->activeSelf() && !c->IsDestroying()) return true;
    return false;
  };
  return h;
}
}  // namespace

BoardHooks& BoardHooks::Get() {
  static BoardHooks hooks = Defaults();
  return hooks;
}

void BoardHooks::Reset() { Get() = Defaults(); }
