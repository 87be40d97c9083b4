/*
 * Ties a panel to the one node it owns: creation builds the node and runs the set-up steps,
 * destruction cleans up and lets go.
 */
#include "shell/base_panel.h"

#include "engine/scene.h"
#include "shell/game_ui_manager.h"
#include "shell/main_host.h"

void BasePanel::SetCom(MainHost* com) { Com = com; }

void BasePanel::__CreateMyself(const std::string& str, panelLevel level) {
  if (!m_myGo) {
    engine::Node* n = Pairo::UIManager::Instance().CreatePanel(str, level);
    if (!n) return;  // logged by CreatePanel; a half-made panel is never initialised
    m_myGo = n;
    m_myTran = n;
  }
  _OnInit();
  _OnShow();
  _AddEvent();
}

void BasePanel::_DestroyMyself() {
  _OnDestroy();
  if (engine::Node* n = m_myGo.get()) engine::Destroy(n);
  // The node lasts until the end of the frame, so the reference is emptied by hand for node() to
  // answer null at once.
  m_myGo = nullptr;
  m_myTran = nullptr;
}
