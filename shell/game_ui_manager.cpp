/*
 * Keeps the open panels in a list, in opening order and keyed by type name. ShowPanel asks
 * Registered for an open panel and otherwise has Open build one, which comes back to CreatePanel
 * for the node. Hide takes the entry out, tears the panel down and hands the object to a keeper on
 * the dying node.
 */
#include "shell/game_ui_manager.h"

#include "engine/behaviour.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "shell/main_host.h"

namespace Pairo {

namespace {
// Keeps a hidden panel object alive until its node goes at the end of the frame, so a panel
// that hides itself from its own handler can finish that handler.
class PanelKeeper : public engine::Behaviour {
 public:
  std::unique_ptr<BasePanel> panel;
};

const char* LevelName(panelLevel level) {
  switch (level) {
    case panelLevel::Window:
      return "Window";
    case panelLevel::Tips:
      return "Tips";
    case panelLevel::Normal:
      break;
  }
  return "Normal";
}
}  // namespace

UIManager& UIManager::Instance() {
  static UIManager manager;
  return manager;
}

void UIManager::SetComponent(MainHost* com) { Com = com; }

engine::Node* UIManager::CreatePanel(const std::string& str, panelLevel level) {
  engine::TemplatePtr tmpl = engine::Resources::Load(str);
  if (!tmpl) {
    engine::Log::Error("UIManager __Createpanel :" + str + " is not find");
    return nullptr;
  }
  engine::Node* canvas = Com ? Com->m_tranCanvas.get() : nullptr;
  engine::Node* levelNode = canvas ? canvas->Find(LevelName(level)) : nullptr;
  // Without a node for the level, the panel hangs directly under the canvas.
  return engine::Instantiate(tmpl, levelNode ? levelNode : canvas);
}

BasePanel* UIManager::Registered(const std::string& key) {
  for (auto it = m_dicPanelList.begin(); it != m_dicPanelList.end(); ++it) {
    if (it->key != key) continue;
    if (it->panel->node()) return it->panel.get();
    // The erase invalidates the iterator, so the search must end here.
    m_dicPanelList.erase(it);  // its node went with a scene reload: make it anew
    return nullptr;
  }
  return nullptr;
}

bool UIManager::Open(const std::string& key, std::unique_ptr<BasePanel> panel, panelLevel level) {
  panel->SetCom(Com.get());
  panel->SetLevel(level);
  panel->Create(level);
  if (!panel->node()) return false;
  // Listed only after Create has succeeded, so a GetPanel call from the panel's own _OnInit,
  // _OnShow or _AddEvent does not find it yet.
  m_dicPanelList.push_back({key, std::move(panel)});
  return true;
}

void UIManager::Hide(const std::string& typeName) {
  auto it = std::find_if(m_dicPanelList.begin(), m_dicPanelList.end(),
                         [&](const Entry& e) { return e.key == typeName; });
  if (it == m_dicPanelList.end()) return;
  // Moved out before the erase, which would otherwise delete a panel that may be running this very
  // call.
  std::unique_ptr<BasePanel> panel = std::move(it->panel);
  m_dicPanelList.erase(it);
  // Read before DestroyMyself, which clears the panel's reference to it.
  engine::Node* n = panel->node();
  panel->DestroyMyself();
  panel->RemoveAtAll();
  Bury(std::move(panel), n);
  engine::Resources::UnloadUnusedAssets();
}

void UIManager::Bury(std::unique_ptr<BasePanel> panel, engine::Node* node) {
  if (node) node->AddBehaviour<PanelKeeper>()->panel = std::move(panel);
}

std::vector<std::string> UIManager::OpenPanelNames() const {
  std::vector<std::string> names;
  // In "Pairo.Panel_Game" the last dot is at 5, so the name starts at 6 and reads "Panel_Game". A
  // key without a dot gives npos + 1, which wraps to 0 and keeps it whole.
  for (auto& e : m_dicPanelList)
    if (e.panel->node()) names.push_back(e.key.substr(e.key.rfind('.') + 1));
  return names;
}

}  // namespace Pairo
