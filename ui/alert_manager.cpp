/*
 * Builds toasts, dialogs and the loading overlay under the UIManager's alert canvas. Show makes a
 * new toast each time from one cached template and leaves it to close itself. Both dialogs go
 * through CreateDialog, which takes a single close callback, and they differ in how that callback
 * reads the result. The overlay is one panel kept for reuse: ShowLoading shows it and arms
 * loadingTimer, and HideLoading hides it and drops the timer.
 */
#include "ui/alert_manager.h"

#include <algorithm>

#include "engine/canvas.h"
#include "engine/log.h"
#include "engine/node.h"
#include "framework/scene_controller.h"
#include "services/language_manager.h"
#include "ui/alert.h"
#include "ui/alert_ok.h"
#include "ui/loading_panels.h"
#include "ui/ui_manager.h"

namespace Lumo {
namespace {

// Empty until SetTextSource is called, and ShowLan then falls back to LanguageManager. Setting an
// empty function restores that default.
std::function<std::string(std::string_view)>& TextSource() {
  static std::function<std::string(std::string_view)> source;
  return source;
}

engine::Node* AlertCanvasNode(std::string_view what) {
  engine::Canvas* canvas = UIManager::Instance().AlertCanvas();
  if (!canvas) {
    engine::Log::Error("AlertManager." + std::string(what) + ": there is no alert canvas yet");
    return nullptr;
  }
  return canvas->node();
}

// Instantiates `tmpl` under `parent` and takes its T; a tree without one is removed again.
template <class T>
T* InstantiateWith(const engine::TemplatePtr& tmpl, engine::Node* parent, std::string_view what) {
  engine::Node* n = engine::Instantiate(tmpl, parent);
  T* behaviour = n ? n->GetBehaviour<T>() : nullptr;
  // Reached both when nothing was instantiated and when the tree lacks a T; only the second leaves
  // a node to destroy.
  if (!behaviour) {
    engine::Log::Error("AlertManager: the " + std::string(what) + " template has no " +
                       "behaviour of its kind");
    if (n) engine::Destroy(n);
  }
  return behaviour;
}

}  // namespace

AlertManager& AlertManager::Instance() {
  static AlertManager instance;
  return instance;
}

void AlertManager::SetTextSource(std::function<std::string(std::string_view)> source) {
  TextSource() = std::move(source);
}

Alert* AlertManager::Show(const std::string& _str, float _time, std::string_view _objPath) {
  engine::Node* parent = AlertCanvasNode("Show");
  if (!parent) return nullptr;
  // The path counts only while the cache is empty. A failed load leaves alertObj null, so the next
  // call tries again with its own path.
  if (!alertObj) {
    std::string_view path = _objPath.empty() ? kToastPath : _objPath;
    alertObj = engine::Resources::Load(path);
    if (!alertObj) {
      engine::Log::Error("AlertManager.Show: toast template not found: " + std::string(path));
      return nullptr;
    }
  }
  Alert* alert = InstantiateWith<Alert>(alertObj, parent, "toast");
  if (!alert) return nullptr;
  alert->Init(_str, _time);
  return alert;
}

Alert* AlertManager::ShowLan(std::string_view _lanKey, float _time, std::string_view _objPath) {
  std::string text =
      TextSource() ? TextSource()(_lanKey) : LanguageManager::Instance().GetText(_lanKey);
  return Show(text, _time, _objPath);
}

Lumo::AlertOK* AlertManager::CreateDialog(std::function<void(const std::any&)> onClose) {
  engine::Canvas* canvas = UIManager::Instance().AlertCanvas();
  // Called only for its null check and log line; the canvas itself is what Create needs.
  if (!AlertCanvasNode("AlertOK")) return nullptr;
  UIPanelBase* panel = UIManager::Instance().Create(kDialogPath, {}, PanelMaskMode::Block, canvas,
                                                    std::move(onClose));
  if (!panel) return nullptr;
  auto* dialog = dynamic_cast<Lumo::AlertOK*>(panel);
  if (!dialog) {
    engine::Log::Error("AlertManager: the dialog template has no Lumo.AlertOK");
    // The callback is replaced before Close because the one from AlertOK runs onOk on any result,
    // and the caller must not get an OK from a dialog it never received.
    panel->InitCallback(nullptr);
    panel->Close(false);
  }
  return dialog;
}

Lumo::AlertOK* AlertManager::AlertOK(const std::string& _message,
                                     std::function<void()> _onOkBtnClick) {
  // The result is ignored, so any way of closing counts as OK.
  Lumo::AlertOK* dialog = CreateDialog([onOk = std::move(_onOkBtnClick)](const std::any&) {
    if (onOk) onOk();
  });
  if (dialog) dialog->ShowAlertOK(_message);
  return dialog;
}

Lumo::AlertOK* AlertManager::AlertOkAndCancel(const std::string& _message,
                                              std::function<void()> _onOkBtnClick,
                                              std::function<void()> _onCancelBtnClick) {
  Lumo::AlertOK* dialog =
      CreateDialog([onOk = std::move(_onOkBtnClick),
                    onCancel = std::move(_onCancelBtnClick)](const std::any& result) {
        // The pointer form of any_cast gives null instead of throwing when the result is empty or
        // not a std::string, and then neither function runs.
        const std::string* answer = std::any_cast<std::string>(&result);
        if (!answer) return;
        if (*answer == Lumo::AlertOK::kOK && onOk) onOk();
        if (*answer == Lumo::AlertOK::kCancel && onCancel) onCancel();
      });
  if (dialog) dialog->ShowAlertAndCancel(_message);
  return dialog;
}

CWLoadingPanel* AlertManager::ShowLoading(std::string_view /*_tipText*/, float _outTime) {
  engine::Node* parent = AlertCanvasNode("ShowLoading");
  if (!parent) return nullptr;
  if (CWLoadingPanel* panel = loadingPanel_.get()) {
    panel->node()->SetActive(true);
    // Toasts and dialogs may have joined the canvas since the overlay was last shown, so it moves
    // to the end of its siblings again.
    panel->node()->SetAsLastSibling();
  } else {
    engine::TemplatePtr tmpl = engine::Resources::Load(kLoadingPath);
    if (!tmpl) {
      engine::Log::Error("AlertManager.ShowLoading: template not found: " +
                         std::string(kLoadingPath));
      return nullptr;
    }
    CWLoadingPanel* made = InstantiateWith<CWLoadingPanel>(tmpl, parent, "loading overlay");
    if (!made) return nullptr;
    loadingPanel_ = made;
  }
  // Reached only with a panel in place, so a failed load leaves a pending time-out as it was.
  ArmTimeOut(_outTime);
  return loadingPanel_.get();
}

void AlertManager::ArmTimeOut(float seconds) {
  // Without this the earlier timer would still hide the overlay. Calls at 0 s and 3 s, each with 5
  // seconds, hide it at 8 s, not at 5 s.
  if (loadingTimer) loadingTimer->Kill();
  loadingTimer = TimerManager::Instance().StartOnceTimer(
      [this](ITimer&) {
        // The manager lives for the whole run, so `this` outlives the timer.
        HideLoading();
      },
      seconds);
}

void AlertManager::CarryTimeOutAcrossScenes() {
  if (!loadingTimer || !loadingTimer->IsAlive() || !loadingTimer->IsRunning()) return;
  // Waits until the timer's old scene is gone and a new current scene exists to arm in. A 5 second
  // time-out with 2 seconds run is re-armed for 3; max keeps an overrun from giving a negative
  // time.
  if (!loadingTimer->IsOrphaned() || !Norvane::SceneController::Instance().CurScene()) return;
  ArmTimeOut(std::max(0.0f, loadingTimer->DurationTime() - loadingTimer->CurTime()));
}

// Also the time-out's own callback. The panel is deactivated, not destroyed, so ShowLoading can
// reuse it, and the cleared timer makes CarryTimeOutAcrossScenes return at once.
void AlertManager::HideLoading() {
  if (loadingTimer) loadingTimer->Kill();
  loadingTimer.reset();
  if (CWLoadingPanel* panel = loadingPanel_.get()) panel->node()->SetActive(false);
}

}  // namespace Lumo
