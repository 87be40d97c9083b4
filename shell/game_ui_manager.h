// shell/game_ui_manager.h: opens, finds and closes the game's own panels by type.
//
// Rules:
// - At most one panel of each type; the registry key is the panel's type name with its
//   namespace ("Pairo.Panel_GameOver").
// - ShowPanel on an open panel returns it untouched (a hidden node is shown again and refreshed).
// - HidePanel destroys the node at the end of the frame, so a panel may hide itself from inside
//   its own button handler; the panel object lives until then too.
// - A panel whose template is missing logs "UIManager __Createpanel :<path> is not find" and is
//   neither initialised nor registered: ShowPanel answers null.
// - A registered panel whose node is gone (the game scene was reloaded) is dropped and made anew.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/node.h"
#include "shell/base_panel.h"

class MainHost;

namespace Pairo {

class UIManager {
 public:
  static UIManager& Instance();
  engine::Ref<MainHost> Com;

  void Init() {}
  void RemoveAtAll() {}
  void SetComponent(MainHost* com);

  template <class T>
  T* ShowPanel(panelLevel level) {
    std::string key = T().TypeName();
    if (BasePanel* open = Registered(key)) {
      engine::Node* n = open->node();
      if (!n->activeSelf()) {
        n->SetActive(true);
        open->OnShow();
      }
      return dynamic_cast<T*>(open);
    }
    auto panel = std::make_unique<T>();
    T* raw = panel.get();
    return Open(key, std::move(panel), level) ? raw : nullptr;
  }

  template <class T>
  void HidePanel() {
    Hide(T().TypeName());
  }

  template <class T>
  T* GetPanel() {
    return dynamic_cast<T*>(Registered(T().TypeName()));
  }

  // Builds a panel node from `str` under the level node of the host's canvas; null when the
  // template is missing.
  engine::Node* CreatePanel(const std::string& str, panelLevel level);

  // Names of the open panels, in the order they were opened (the driver's "board" query).
  std::vector<std::string> OpenPanelNames() const;
  void Hide(const std::string& typeName);

 private:
  UIManager() = default;
  BasePanel* Registered(const std::string& key);
  bool Open(const std::string& key, std::unique_ptr<BasePanel> panel, panelLevel level);
  void Bury(std::unique_ptr<BasePanel> panel, engine::Node* node);

  struct Entry {
    std::string key;
    std::unique_ptr<BasePanel> panel;
  };
  std::vector<Entry> m_dicPanelList;
};

}  // namespace Pairo
