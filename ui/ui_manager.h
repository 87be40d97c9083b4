// ui/ui_manager.h: the framework's panel service: two canvases, panels from templates, masks,
// and the registry of open panels by template path.
//
//   auto* p = Lumo::UIManager::Instance().Create("Panel_New/PanelSettingsUI");  // Block mask
//
// Rules:
// - InitCanvas runs at every uniform scene's Init: the persistent "AlertCanvas" is made once,
//   MainCanvas is the current scene's root node "Canvas" (error "Canvas is null" and unchanged
//   when there is none).
// - Create instantiates the mask (Block, ClickDisappear) and then the panel under the parent,
//   so the mask lies under the panel; it answers null, logged with the path, for a missing
//   template or canvas (nothing is instantiated then).
// - The registry holds one panel per path; a Create on a path whose panel is still open or
//   closing takes over the entry while the old panel finishes on its own. The old one is still
//   closed by ClearAllPanel(true).
// - Templates are cached by path.
// - Main thread only.
#pragma once

#include <any>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"
#include "engine/scene.h"
#include "ui/ui_panel_base.h"

namespace engine {
class Canvas;
class Node;
}  // namespace engine

namespace Lumo {

using PanelMap = std::map<std::string, engine::Ref<UIPanelBase>, std::less<>>;

class IUIManager {
 public:
  virtual ~IUIManager() = default;
  virtual void InitCanvas() = 0;
  virtual engine::Canvas* MainCanvas() const = 0;
  virtual engine::Canvas* AlertCanvas() const = 0;
  virtual UIPanelBase* Create(std::string_view _prefPath) = 0;
  virtual UIPanelBase* Create(std::string_view _prefPath, std::any _param, PanelMaskMode _maskMode,
                              PanelCallback _callback = nullptr) = 0;
  virtual UIPanelBase* Create(std::string_view _prefPath, std::any _param, PanelMaskMode _maskMode,
                              engine::Canvas* _canvas, PanelCallback _callback = nullptr) = 0;
  virtual PanelMap& GetAllPanel() = 0;
  virtual int GetPanelCount() const = 0;
  virtual UIPanelBase* GetPanel(std::string_view _prefPath) = 0;
  virtual void ClearAllPanel(bool _close = false) = 0;
};

class UIManager : public IUIManager {
 public:
  static constexpr std::string_view kMaskPath = "FrameworkPrefabs/UIMask";

  static UIManager& Instance();

  void InitCanvas() override;
  engine::Canvas* MainCanvas() const override { return mainCanvas_.get(); }
  engine::Canvas* AlertCanvas() const override { return alertCanvas_.get(); }
  UIPanelBase* Create(std::string_view _prefPath) override;
  UIPanelBase* Create(std::string_view _prefPath, std::any _param, PanelMaskMode _maskMode,
                      PanelCallback _callback = nullptr) override;
  UIPanelBase* Create(std::string_view _prefPath, std::any _param, PanelMaskMode _maskMode,
                      engine::Canvas* _canvas, PanelCallback _callback = nullptr) override;
  PanelMap& GetAllPanel() override { return panels; }
  int GetPanelCount() const override { return static_cast<int>(panels.size()); }
  // The registered panel; null and the warning "get panel is null,Path:" + path when none.
  UIPanelBase* GetPanel(std::string_view _prefPath) override;
  // With `_close` every registered panel (and every older one a later Create took the entry
  // from) is closed without animation; the registry is emptied.
  void ClearAllPanel(bool _close = false) override;

  // Drops cached templates (an asset reload, or a test with another data tree).
  void ClearResourceCache();

 private:
  UIManager();
  engine::TemplatePtr GetResourceObj(std::string_view path);
  UIPanelBase* CreateUnder(std::string_view path, std::any param, PanelMaskMode maskMode,
                           engine::Node* parent, PanelCallback callback);

  engine::Ref<engine::Canvas> mainCanvas_;
  engine::Ref<engine::Canvas> alertCanvas_;
  engine::TemplatePtr templateUIMask;
  PanelMap panels;
  std::vector<engine::Ref<UIPanelBase>> displaced_;  // open panels whose entry a Create took
  std::map<std::string, engine::TemplatePtr, std::less<>> resourceObjs;
};

}  // namespace Lumo
