// rewards/panel_withdraw.h: the withdrawal panel (the balance in yuan against the 100, 200 and
// 300 yuan targets; it pays nothing out) and the piggy bank (a close button only).
//
// Rules:
// - The balance is read once when the panel opens: whole fen (100 coupons each) shown as yuan
//   in the shortest decimal form, never rounded up.
// - Each opening starts at the first amount; selecting another redraws the requirement line
//   and the bar. The get button closes the panel like the close button.
#pragma once

#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/ui_graphics.h"
#include "engine/ui_widgets.h"
#include "rewards/hd_json_data.h"
#include "shell/base_panel.h"

namespace Pairo {

class Panel_Withdraw : public BasePanel {
 public:
  Panel_Withdraw() { m_path = "Panel_New/Panel_Withdraw"; }
  std::string TypeName() const override { return "Pairo.Panel_Withdraw"; }

  static constexpr int kAmounts[3] = {100, 200, 300};

  void __BtnsClick(engine::Button* btn);
  void __UpdateUI(int index);
  void __BtnClose();
  void __BackHome();

  double yuan() const { return money; }
  int selected() const { return selectedIndex; }

 protected:
  void _OnInit() override;
  void _AddEvent() override;
  void _RemoveAtAll() override;

 private:
  HD_JsonData* hD_JsonData = nullptr;
  engine::Ref<engine::Button> btnClose, btnGet, btnTX;
  engine::Ref<engine::Text> txtMoney, txtYaoQiu;
  engine::Ref<engine::Node> grids;
  engine::Ref<engine::Slider> slider;
  std::vector<engine::Ref<engine::Button>> btns;
  double money = 0;
  int fen = 0;
  int selectedIndex = 0;
};

// Nothing opens it; its balance label and its two other buttons stay as the template has them.
class Panel_CunQian : public BasePanel {
 public:
  Panel_CunQian() { m_path = "Panel_New/Panel_CunQian"; }
  std::string TypeName() const override { return "Pairo.Panel_CunQian"; }

  void __BtnClose();
  void __BackHome();

 protected:
  void _OnInit() override;
  void _AddEvent() override;

 private:
  HD_JsonData* data = nullptr;
  engine::Ref<engine::Button> btnClose, btnLing, btnTX;
  engine::Ref<engine::Text> txtMoney;
};

}  // namespace Pairo
