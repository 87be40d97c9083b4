// shell/base_panel.h: the game's own panels: each owns one node made from a template in
// "Panel_New/", hung under a panel level of the game canvas, destroyed when hidden.
//
// A panel overrides the steps it needs: _OnInit (find widgets), _OnShow (refresh), _AddEvent
// (attach listeners), _RemoveAtAll (release registrations), _OnDestroy.
#pragma once

#include <string>

#include "engine/node.h"
#include "engine/object.h"

class MainHost;

enum class panelLevel { Normal = 0, Window = 1, Tips = 2 };

class IBasePanel {
 public:
  virtual ~IBasePanel() = default;
};

class BasePanel : public IBasePanel {
 public:
  virtual ~BasePanel() = default;

  void Create(panelLevel level) { __CreateMyself(m_path, level); }
  void OnShow() { _OnShow(); }
  void RemoveAtAll() { _RemoveAtAll(); }
  void DestroyMyself() { _DestroyMyself(); }
  void ABpath(std::string str) { m_path = std::move(str); }
  void SetLevel(panelLevel level) { m_level = level; }
  void SetCom(MainHost* com);

  engine::Node* node() const { return m_myGo.get(); }
  const std::string& path() const { return m_path; }
  // The panel's type name as the registry knows it ("Pairo.Panel_Game").
  virtual std::string TypeName() const = 0;

 protected:
  // Builds the node when there is none, then runs _OnInit, _OnShow and _AddEvent. When the
  // template is missing nothing is run and the panel stays without a node.
  virtual void __CreateMyself(const std::string& str, panelLevel level);
  virtual void _OnInit() {}
  virtual void _OnShow() {}
  virtual void _RemoveAtAll() {}
  virtual void _AddEvent() {}
  virtual void _OnDestroy() {}
  virtual void _DestroyMyself();

  engine::Ref<engine::Node> m_myGo;
  engine::Ref<engine::Node> m_myTran;
  engine::Ref<MainHost> Com;
  std::string m_path;
  panelLevel m_level = panelLevel::Normal;
};
