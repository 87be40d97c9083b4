// rewards/panel_fuli.h: the seven-day bonus panel: seven day tabs of four bonus tasks each
// (levels won, lucky red envelopes, hints used, check-in days), contribution points for claimed
// bonus tasks and the one-time 200-coupon bonus at 10 points.
//
// Rules:
// - Days after the current bonus day (`loadDayCount`) are locked: tapping one shows the tip
//   "第N天开启" and changes nothing.
// - A bonus task pays 10 points only in state 1 (reached); the 200-coupon bonus pays only when
//   not yet claimed and at 10 points or more. Both are checked in the handlers, so repeated
//   taps never pay twice. The ledger is saved after every claim.
// - Redrawn when it opens and after each of its own actions.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/ui_graphics.h"
#include "engine/ui_widgets.h"
#include "rewards/hd_json_data.h"
#include "shell/base_panel.h"

namespace Pairo {

class Panel_FuLi : public BasePanel {
 public:
  Panel_FuLi();
  std::string TypeName() const override { return "Pairo.Panel_FuLi"; }

  static constexpr int kBonusCoupons = 200;
  static constexpr int kPointsPerTask = 10;

  void UpdateTaskUI();
  void __BtnDaysClick(int day);
  void __BtnLing(int kind);
  void __BtnLing10();
  void __BtnTXClick();
  void __BtnClose();
  void __BackHome();

  int selectedDay() const { return indexBtn; }
  const std::string& Label(int index) const { return fuLiTaskInfo[index]; }

 protected:
  void _OnInit() override;
  void _AddEvent() override;

 private:
  HD_JsonData* hD_JsonData = nullptr;
  engine::Ref<engine::Button> btnClose, btnTX, btnLing_10;
  engine::Ref<engine::Text> txtMoneyQuan, txtGongXian;
  engine::Ref<engine::Node> days, taskGrids, img1;
  std::vector<engine::Ref<engine::Button>> btnDays, btnsLing;
  int indexBtn = 0;
  std::array<std::string, HD_JsonData::kFuLiTaskCount> fuLiTaskInfo;
};

}  // namespace Pairo
