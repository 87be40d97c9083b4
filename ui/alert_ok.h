// ui/alert_ok.h: the confirmation dialog ("CW_AlertOK") with one or two buttons.
// Its OK buttons set Result to "OK", the cancel button to "Cancel"; each then closes the panel
// with its close animation.
#pragma once

#include <string>

#include "engine/node.h"
#include "engine/object.h"
#include "engine/ui_graphics.h"
#include "engine/ui_widgets.h"
#include "ui/ui_panel_base.h"

namespace Lumo {

class AlertOK : public UIPanelBase {
 public:
  static constexpr const char* kOK = "OK";
  static constexpr const char* kCancel = "Cancel";

  void ShowAlertOK(const std::string& _message);         // the single OK button
  void ShowAlertAndCancel(const std::string& _message);  // OK and cancel
  void IsShowTitle(bool _isShow);
  void SetTitleText(const std::string& _titleStr);
  void SetOKBtnTitle(const std::string& _titleStr);  // both OK buttons
  void SetCancelBtnTitle(const std::string& _titleStr);

  engine::Button* okButton() const { return okBtn.get(); }
  engine::Button* okButton1() const { return okBtn1.get(); }
  engine::Button* cancelButton() const { return cancelBtn.get(); }
  engine::Text* message() const { return messageText.get(); }

  void Awake() override;
  void Reflect(engine::Fields& f) override;

 private:
  void Answer(const char* result);

  engine::Ref<engine::Node> titleBG;
  engine::Ref<engine::Text> titleText;
  engine::Ref<engine::Text> messageText;
  engine::Ref<engine::Text> okBtnText;
  engine::Ref<engine::Text> ok1BtnText;
  engine::Ref<engine::Text> cancelBtnText;
  engine::Ref<engine::Button> okBtn;
  engine::Ref<engine::Button> okBtn1;
  engine::Ref<engine::Button> cancelBtn;
};

}  // namespace Lumo
