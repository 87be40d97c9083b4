// ui/ui_panel_base.h: framework panels: the base behaviour, mask modes and results.
//
// Life of a panel: created by UIManager (instantiated, masked, initialised, registered by its
// template path) -> running -> closing (IsRunning() false, close effects animating) ->
// destroyed (node and mask gone, registry entry dropped, close callback called once).
//
// Rules:
// - Subclasses overriding Init call UIPanelBase::Init first.
// - DestaroyPanel runs once, however often it is reached (a fade-out completion and a
//   Close(false) in the same frame call the close callback once), and drops the registry entry
//   only when that entry is this panel.
// - The close callback gets Result (empty when nothing set it).
// - Main thread only.
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui_widgets.h"
#include "ui/base_behaviour.h"

namespace engine {
class Node;
}

namespace Lumo {

enum class PanelMaskMode { None = 0, Block = 1, ClickDisappear = 2 };
enum class UIResult { None = 0, OK = 1, Cancel = 2, Yes = 3, No = 4 };

using PanelCallback = std::function<void(const std::any& result)>;

class UIShowHideBaseAnim;

// What WaitClose answers: done on the first frame after the panel's Close; `routine` is the
// routine on the current scene that watches it (stop it to stop watching).
struct PanelCloseWait : engine::AsyncOperation {
  bool isDone() const override { return done; }
  bool done = false;
  engine::RoutineHandle routine;
};

class IUIPanelBase {
 public:
  virtual ~IUIPanelBase() = default;
  virtual const std::any& GetResult() const = 0;
  virtual void SetResult(std::any result) = 0;
  virtual void InitMask(engine::Node* _maskObj, bool _clickDisappear) = 0;
  virtual void SetMaskColor(engine::Color _color) = 0;
  virtual void FadeIn(float _time = 1) = 0;
  virtual void FadeInMask(float _time = 1) = 0;
  virtual void FadeOut(float _time = 1) = 0;
  virtual std::shared_ptr<PanelCloseWait> WaitClose() = 0;
  virtual bool IsRunning() const = 0;
};

class UIPanelBase : public BaseBehaviour, public IUIPanelBase {
 public:
  const std::any& GetResult() const override { return Result; }
  void SetResult(std::any result) override { Result = std::move(result); }
  // Remembers the mask; with `_clickDisappear` a click on it closes the panel (if touchEnable).
  void InitMask(engine::Node* _maskObj, bool _clickDisappear) override;
  void SetMaskColor(engine::Color _color) override;
  // Mask and panel from transparent to opaque over `_time` seconds.
  void FadeIn(float _time = 1) override;
  void FadeInMask(float _time = 1) override;
  // Mask and panel to transparent over `_time`, then Close(true).
  void FadeOut(float _time = 1) override;
  // Starts a routine on the current scene that ends on the first frame after Close; a routine
  // waits for the panel with `co_await panel->WaitClose()`.
  std::shared_ptr<PanelCloseWait> WaitClose() override;
  bool IsRunning() const override { return m_running; }

  // Collects the show/hide effects on this node and wires closeButton to Close(true).
  virtual void Init(const std::any& _param);
  // Called when the show effect of this node ends.
  virtual void ShowAnimEnd() {}
  // Without animation (or effects) the panel is destroyed at once; otherwise after the effect
  // with the longest durationOut (the first of equal ones) ends.
  virtual void Close(bool _anim = true);

  void InitCallback(PanelCallback _callback) { m_closedCallback = std::move(_callback); }
  void SetPrefPath(std::string _prefPath) { panelPath = std::move(_prefPath); }
  const std::string& prefPath() const { return panelPath; }
  void DestaroyPanel();

  engine::Node* maskNode() const { return mask.get(); }
  bool touchEnabled() const { return touchEnable; }
  void SetTouchEnable(bool on) { touchEnable = on; }
  engine::Button* closeBtn() const { return closeButton.get(); }

  void Reflect(engine::Fields& f) override;

 protected:
  void OnClick_Mask();

  engine::Ref<engine::Button> closeButton;
  std::any Result;
  bool touchEnable = true;
  PanelCallback m_closedCallback;
  std::vector<engine::Ref<UIShowHideBaseAnim>> showHideEffects;
  engine::Ref<engine::Node> mask;
  bool m_running = true;
  std::string panelPath;

 private:
  bool destroyed_ = false;
  int closeClickId_ = 0;
};

}  // namespace Lumo
