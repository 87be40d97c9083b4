#include "board/board_hooks.h"

#include "engine/canvas.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "ui/ui_manager.h"

namespace {
BoardHooks Defaults() {
  BoardHooks h;
  h.playSound = [](const std::string& sound) { engine::Log::Info("[board] sound " + sound); };
  h.showRevive = [] { engine::Log::Info("[board] revive panel is not installed"); };
  h.showWin = [] { engine::Log::Info("[board] result panel is not installed"); };
  h.frameworkPanelOpen = [] {
    auto& panels = Lumo::UIManager::Instance();
    for (auto& [path, panel] : panels.GetAllPanel())
      if (panel) return true;
    if (engine::Canvas* alerts = panels.AlertCanvas())
      for (engine::Node* c : alerts->node()->children())
        if (c->activeSelf() && !c->IsDestroying()) return true;
    return false;
  };
  // Without the panel manager, the children of the game canvas's panel levels are the panels.
  h.openPanels = [] {
    std::vector<std::string> names;
    for (const char* level : {"Canvas/Normal", "Canvas/Window", "Canvas/Tips"})
      if (engine::Node* n = engine::FindNode(level))
        for (engine::Node* c : n->children())
          if (c->activeSelf() && !c->IsDestroying()) names.push_back(c->name());
    return names;
  };
  return h;
}
}  // namespace

BoardHooks& BoardHooks::Get() {
  static BoardHooks hooks = Defaults();
  return hooks;
}

void BoardHooks::Reset() { Get() = Defaults(); }
