/*
 * Turns button presses into a string result and switches the dialog between a one-button and a
 * two-button layout. Awake connects each button that is set to Answer, which stores Result and
 * closes the panel. The layout methods just toggle button nodes and write the message, so both
 * layouts share the same handlers. An empty reference is skipped.
 */
#include "ui/alert_ok.h"

#include "engine/fields.h"
#include "engine/node.h"
#include "engine/registry.h"
#include "engine/ui_graphics.h"
#include "engine/ui_widgets.h"

namespace Lumo {

ENGINE_REGISTER_BEHAVIOUR(AlertOK, "Lumo.AlertOK");

void AlertOK::Reflect(engine::Fields& f) {
  UIPanelBase::Reflect(f);
  f("titleBG", titleBG);
  f("titleText", titleText);
  f("messageText", messageText);
  f("okBtnText", okBtnText);
  f("ok1BtnText", ok1BtnText);
  f("cancelBtnText", cancelBtnText);
  f("okBtn", okBtn);
  f("okBtn1", okBtn1);
  f("cancelBtn", cancelBtn);
}

void AlertOK::Awake() {
  // The handlers hold a Ref and test it, so a click that arrives after the dialog is gone does
  // nothing.
  engine::Ref<AlertOK> self = this;
  auto wire = [&](engine::Button* btn, const char* result) {
    if (btn)
      btn->onClick.Add([self, result] {
        if (self) self->Answer(result);
      });
  };
  wire(okBtn.get(), kOK);
  wire(okBtn1.get(), kOK);
  wire(cancelBtn.get(), kCancel);
}

void AlertOK::Answer(const char* result) {
  if (!IsRunning()) return;  // a second press during the close animation changes nothing
  // Result is set before Close, so code run by the closing already finds the answer.
  Result = std::string(result);
  Close(true);
}

namespace {
void Show(const engine::Ref<engine::Button>& btn, bool on) {
  if (engine::Button* b = btn.get()) b->node()->SetActive(on);
}
void SetText(const engine::Ref<engine::Text>& text, const std::string& s) {
  if (engine::Text* t = text.get()) t->SetText(s);
}
}  // namespace

void AlertOK::ShowAlertOK(const std::string& _message) {
  Show(okBtn, true);
  Show(okBtn1, false);
  Show(cancelBtn, false);
  SetText(messageText, _message);
}

void AlertOK::ShowAlertAndCancel(const std::string& _message) {
  Show(okBtn, false);
  Show(okBtn1, true);
  Show(cancelBtn, true);
  SetText(messageText, _message);
}

void AlertOK::IsShowTitle(bool _isShow) {
  if (engine::Node* n = titleBG.get()) n->SetActive(_isShow);
}

void AlertOK::SetTitleText(const std::string& _titleStr) { SetText(titleText, _titleStr); }

// Writes both labels, so the title holds whichever layout is shown before or after this call.
void AlertOK::SetOKBtnTitle(const std::string& _titleStr) {
  SetText(okBtnText, _titleStr);
  SetText(ok1BtnText, _titleStr);
}

void AlertOK::SetCancelBtnTitle(const std::string& _titleStr) { SetText(cancelBtnText, _titleStr); }

}  // namespace Lumo
