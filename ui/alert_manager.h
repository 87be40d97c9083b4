// ui/alert_manager.h: toasts, confirmation dialogs and the loading overlay on the alert canvas.
//
// Rules:
// - Call after the first scene's Init (the alert canvas must exist); without it every call
//   logs and answers null.
// - A missing template is logged with its path and answered with null.
// - The toast template is loaded once, from the first call's path ("CW_Alert" by default), and
//   reused whatever later calls ask for.
// - The dialogs sit behind a Block mask: touching outside them does nothing.
// - ShowLoading arms a time-out of `_outTime` seconds, replacing any pending one, so the overlay
//   stays until `_outTime` after the latest call unless HideLoading comes first. A scene switch
//   does not lose the time-out: the overlay carries what is left of it into the next scene.
// - Main thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/object.h"
#include "engine/scene.h"
#include "ui/loading_panels.h"
#include "ui/timer.h"

namespace Lumo {

class Alert;
class AlertOK;
class CWLoadingPanel;

class IAlertManager {
 public:
  virtual ~IAlertManager() = default;
  virtual Alert* Show(const std::string& _str, float _time = 1.6f,
                      std::string_view _objPath = {}) = 0;
  virtual Alert* ShowLan(std::string_view _lanKey, float _time = 1.6f,
                         std::string_view _objPath = {}) = 0;
  virtual class AlertOK* AlertOK(const std::string& _message,
                                 std::function<void()> _onOkBtnClick = nullptr) = 0;
  virtual class AlertOK* AlertOkAndCancel(const std::string& _message,
                                          std::function<void()> _onOkBtnClick = nullptr,
                                          std::function<void()> _onCancelBtnClick = nullptr) = 0;
  virtual CWLoadingPanel* ShowLoading(std::string_view _tipText = {}, float _outTime = 5) = 0;
  virtual void HideLoading() = 0;
};

class AlertManager : public IAlertManager {
 public:
  static constexpr std::string_view kToastPath = "CW_Alert";
  static constexpr std::string_view kDialogPath = "CW_AlertOK";
  static constexpr std::string_view kLoadingPath = "CW_LoadingPanel";

  static AlertManager& Instance();

  // Replaces where ShowLan gets its texts (by default the localisation service's GetText).
  static void SetTextSource(std::function<std::string(std::string_view key)> source);

  Alert* Show(const std::string& _str, float _time = 1.6f, std::string_view _objPath = {}) override;
  Alert* ShowLan(std::string_view _lanKey, float _time = 1.6f,
                 std::string_view _objPath = {}) override;
  // The one-button dialog; `_onOkBtnClick` runs once when it closes, however it closes.
  class AlertOK* AlertOK(const std::string& _message,
                         std::function<void()> _onOkBtnClick = nullptr) override;
  // The two-button dialog; OK runs `_onOkBtnClick`, cancel `_onCancelBtnClick`, a close without
  // an answer neither.
  class AlertOK* AlertOkAndCancel(const std::string& _message,
                                  std::function<void()> _onOkBtnClick = nullptr,
                                  std::function<void()> _onCancelBtnClick = nullptr) override;
  CWLoadingPanel* ShowLoading(std::string_view _tipText = {}, float _outTime = 5) override;
  void HideLoading() override;

  CWLoadingPanel* loadingPanel() const { return loadingPanel_.get(); }
  // Re-arms the rest of a time-out whose scene has gone (the overlay calls it every frame).
  void CarryTimeOutAcrossScenes();
  // Forgets the toast template loaded by the first Show (an asset reload, another data tree).
  void ClearTemplateCache() { alertObj.reset(); }

 private:
  AlertManager() = default;
  void ArmTimeOut(float seconds);
  class AlertOK* CreateDialog(std::function<void(const std::any&)> onClose);

  engine::TemplatePtr alertObj;
  engine::Ref<CWLoadingPanel> loadingPanel_;
  TimerPtr loadingTimer;
};

}  // namespace Lumo
