// shell/game_panels.h: the game's panels as the panel manager knows them: each sets the template
// it is built from. Their contents (widgets, listeners) are added where each panel is built;
// a panel that has its own class (the HUD, rewards/panel_game.h) is declared there.
#pragma once

#include "rewards/panel_game_over.h"
#include "rewards/panel_revive.h"
#include "shell/base_panel.h"

#define PAIRO_PANEL(Name)                                            \
  class Name : public BasePanel {                                    \
   public:                                                           \
    Name() { m_path = "Panel_New/" #Name; }                          \
    std::string TypeName() const override { return "Pairo." #Name; } \
  }

namespace Pairo {

// Panel_Revive, Panel_GameOver, Panel_Task, Panel_FuLi, Panel_Withdraw and Panel_CunQian live
// in rewards/ with their contents.

}  // namespace Pairo
