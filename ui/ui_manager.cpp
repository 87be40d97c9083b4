/*
 * Builds panels from templates and keeps track of the open ones by path. The Create overloads fill
 * in defaults and end in CreateUnder, which loads, instantiates, initialises and registers. A
 * panel removes its own registry entry when it is destroyed, so the map also changes from outside
 * this class. InitCanvas has to run before a Create that names no canvas, because the main canvas
 * comes from there.
 */
#include "ui/ui_manager.h"

#include "engine/canvas.h"
#include "engine/log.h"
#include "engine/node.h"
#include "framework/uniform_scene.h"
#include "ui/canvas_manager.h"

namespace Lumo {
namespace {

// Uniform scenes set up and clear the panel service; installing the hooks touches nothing else.
const bool kHooksInstalled = [] {
  // The lambdas reach Instance() only when called, so installing them at static initialisation
  // does not construct the manager or load the mask template.
  Norvane::UniformScene::SetUIManagerHooks(
      [] { UIManager::Instance().InitCanvas(); },
      [](bool close) { UIManager::Instance().ClearAllPanel(close); });
  return true;
}();

}  // namespace

UIManager& UIManager::Instance() {
  static UIManager instance;
  return instance;
}

UIManager::UIManager() { templateUIMask = engine::Resources::Load(kMaskPath); }

void UIManager::ClearResourceCache() {
  resourceObjs.clear();
  // Loaded again at once, because the mask template is kept apart from the path cache and
  // CreateUnder does not load it on demand.
  templateUIMask = engine::Resources::Load(kMaskPath);
}

void UIManager::InitCanvas() {
  (void)kHooksInstalled;
  // Tests the canvas itself, so a new one is made if the earlier one has been destroyed.
  if (!alertCanvas_) {
    engine::Node* n = engine::Node::Create("AlertCanvas");
    alertCanvas_ = n->AddBehaviour<CanvasManager>()->canvas();
  }
  engine::Node* main = engine::FindNode("Canvas");
  engine::Canvas* canvas = main ? main->GetBehaviour<engine::Canvas>() : nullptr;
  if (!canvas) {
    engine::Log::Error("Canvas is null");
    return;
  }
  mainCanvas_ = canvas;
}

engine::TemplatePtr UIManager::GetResourceObj(std::string_view path) {
  if (auto it = resourceObjs.find(path); it != resourceObjs.end()) return it->second;
  engine::TemplatePtr t = engine::Resources::Load(path);
  // A failed load is not cached; the next Create on that path tries again.
  if (t) resourceObjs.emplace(std::string(path), t);
  return t;
}

UIPanelBase* UIManager::Create(std::string_view _prefPath) {
  return Create(_prefPath, {}, PanelMaskMode::Block, MainCanvas(), nullptr);
}

UIPanelBase* UIManager::Create(std::string_view _prefPath, std::any _param, PanelMaskMode _maskMode,
                               PanelCallback _callback) {
  return Create(_prefPath, std::move(_param), _maskMode, MainCanvas(), std::move(_callback));
}

UIPanelBase* UIManager::Create(std::string_view _prefPath, std::any _param, PanelMaskMode _maskMode,
                               engine::Canvas* _canvas, PanelCallback _callback) {
  if (!_canvas) {
    engine::Log::Error("UIManager.Create " + std::string(_prefPath) + ": no canvas");
    return nullptr;
  }
  return CreateUnder(_prefPath, std::move(_param), _maskMode, _canvas->node(),
                     std::move(_callback));
}

UIPanelBase* UIManager::CreateUnder(std::string_view path, std::any param, PanelMaskMode maskMode,
                                    engine::Node* parent, PanelCallback callback) {
  engine::TemplatePtr tmpl = GetResourceObj(path);
  if (!tmpl) {
    engine::Log::Error("UIManager.Create: panel template not found: " + std::string(path));
    return nullptr;
  }
  bool masked = maskMode == PanelMaskMode::Block || maskMode == PanelMaskMode::ClickDisappear;
  // Checked before anything is instantiated, so this failure leaves no stray nodes in the scene.
  if (masked && !templateUIMask) {
    engine::Log::Error("UIManager.Create: mask template not found: " + std::string(kMaskPath));
    return nullptr;
  }
  engine::Node* maskNode = masked ? engine::Instantiate(templateUIMask, parent) : nullptr;
  engine::Node* panelNode = engine::Instantiate(tmpl, parent);
  if (!panelNode) {
    if (maskNode) engine::Destroy(maskNode);
    engine::Log::Error("UIManager.Create: could not build panel " + std::string(path));
    return nullptr;
  }
  auto* panel = panelNode->GetBehaviour<UIPanelBase>();
  // A template without a panel behaviour of its own still works as a plain panel.
  if (!panel) panel = panelNode->AddBehaviour<UIPanelBase>();
  if (maskNode) panel->InitMask(maskNode, maskMode == PanelMaskMode::ClickDisappear);
  panel->InitCallback(std::move(callback));
  // Mask and callback are set first, so an overriding Init can already use them. The path is
  // registered only afterwards: GetPanel on it during Init still answers the earlier panel, or
  // null.
  panel->Init(param);
  // Opening the same path twice moves the first panel to displaced_ and leaves the second in the
  // map, so GetPanelCount stays at 1. Dead references are dropped first to keep the list from
  // growing.
  if (auto old = panels.find(path); old != panels.end() && old->second && old->second != panel) {
    std::erase_if(displaced_, [](const engine::Ref<UIPanelBase>& p) { return !p; });
    displaced_.push_back(old->second);
  }
  panels.insert_or_assign(std::string(path), engine::Ref<UIPanelBase>(panel));
  panel->SetPrefPath(std::string(path));
  return panel;
}

UIPanelBase* UIManager::GetPanel(std::string_view _prefPath) {
  auto it = panels.find(_prefPath);
  // An entry can outlast its panel when the node is destroyed without DestaroyPanel; its Ref is
  // then null and counts as no panel.
  UIPanelBase* panel = it == panels.end() ? nullptr : it->second.get();
  if (!panel) {
    engine::Log::Warning("get panel is null,Path:" + std::string(_prefPath));
    return nullptr;
  }
  return panel;
}

// Without _close the panels are merely forgotten: they stay open, but GetPanel no longer finds
// them.
void UIManager::ClearAllPanel(bool _close) {
  if (_close) {
    // Closing a panel erases its map entry and may run a callback that creates another, so looping
    // over the map itself would use invalid iterators.
    std::vector<engine::Ref<UIPanelBase>> snapshot;
    for (auto& [path, panel] : panels) snapshot.push_back(panel);
    snapshot.insert(snapshot.end(), displaced_.begin(), displaced_.end());
    for (auto& panel : snapshot)
      if (panel) panel->Close(false);
  }
  panels.clear();
  displaced_.clear();
}

}  // namespace Lumo
