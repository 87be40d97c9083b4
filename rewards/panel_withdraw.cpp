/*
 * Shows a coupon balance as yuan and measures it against one of three amounts. _OnInit takes fen
 * and money from the ledger once, then selects the first button through __BtnsClick, which marks
 * the choice and passes its index to __UpdateUI for the text and the bar. Later taps repeat that
 * path with the same snapshot. The second panel here gathers its widgets and closes itself.
 */
#include "rewards/panel_withdraw.h"

#include "engine/log.h"
#include "rewards/hd_data_manager.h"
#include "rewards/panel_helpers.h"
#include "shell/game_ui_manager.h"

namespace Pairo {

namespace {
const engine::Color kSelectedText{0.7f, 0.37f, 0, 1};
const engine::Color kOtherText{0.32f, 0.79f, 0.275f, 1};

}  // namespace

void Panel_Withdraw::_OnInit() {
  hD_JsonData = &HD_DataManager::Instance()->data;
  engine::Node* root = m_myGo.get();
  btnClose = ButtonAt(root->Find("imgBg/btnClose"));
  btnGet = ButtonAt(root->Find("imgBg/btnGet"));
  btnTX = ButtonAt(root->Find("imgBg/btnTX"));
  txtMoney = TextAt(root->Find("imgBg/txtMoney"));
  txtYaoQiu = TextAt(root->Find("imgBg/txtYaoQiu"));
  grids = root->Find("imgBg/grids");
  if (engine::Node* n = root->Find("imgBg/Slider")) slider = n->GetBehaviour<engine::Slider>();

  // A slot is added even when its button is missing, so position i stays matched to kAmounts[i]
  // and btns[0] below exists.
  btns.clear();
  for (int i = 0; i < 3; ++i) {
    engine::Button* b = ButtonAt(grids ? grids->GetChild(i) : nullptr);
    if (b) b->onClick.Add([this, b] { __BtnsClick(b); });
    btns.emplace_back(b);
  }
  // For example, 1234567 coupons give fen 12345 and money 123.45, and the label reads 1234567 =
  // 123.45元.
  fen = MoneyFen(hD_JsonData->moneyQuan());
  money = MoneyYuan(hD_JsonData->moneyQuan());
  if (txtMoney)
    txtMoney->SetText(std::to_string(hD_JsonData->moneyQuan()) + " = " + YuanText(fen) + "元");
  // Must come after fen and money are set, because __UpdateUI reads both.
  __BtnsClick(btns[0].get());
}

void Panel_Withdraw::_AddEvent() {
  if (btnClose) btnClose->onClick.Add([this] { __BtnClose(); });
  if (btnGet) btnGet->onClick.Add([this] { __BtnClose(); });
}

void Panel_Withdraw::_RemoveAtAll() { engine::Log::Info("关闭广告后直接再加载广告"); }

void Panel_Withdraw::__BtnsClick(engine::Button* btn) {
  PlayTouchSound();
  // Stays 0 when btn is null or matches no slot: the first amount is then used with no button
  // marked.
  int index = 0;
  for (int k = 0; k < static_cast<int>(btns.size()); ++k) {
    engine::Node* amount = btns[k] ? btns[k]->node() : nullptr;
    const bool picked = btn && btns[k].get() == btn;
    if (picked) index = k;
    ShowChild(amount, 0, picked);
    if (engine::Text* label = TextAt(amount ? amount->GetChild(1) : nullptr))
      label->SetColor(picked ? kSelectedText : kOtherText);
  }
  __UpdateUI(index);
}

void Panel_Withdraw::__UpdateUI(int index) {
  selectedIndex = index;
  engine::Node* fill = nullptr;
  if (slider && slider->node()->GetChild(1)) fill = slider->node()->GetChild(1)->GetChild(0);
  // An index outside 0 to 2 empties the bar, leaves the requirement line as it was and returns
  // before kAmounts is read.
  if (index < 0 || index > 2) {
    if (slider) slider->SetValue(0, false);
    if (fill) fill->SetActive(false);
    return;
  }
  const int amount = kAmounts[index];
  if (txtYaoQiu)
    txtYaoQiu->SetText("需要" + std::to_string(amount) + "元，当前只有" + YuanText(fen) + "元");
  // A balance of 50 yuan gives 0.5 for the 100 target and 0.25 for the 200 one.
  const float value = static_cast<float>(money) / static_cast<float>(amount);
  if (slider) slider->SetValue(value, false);
  if (fill) fill->SetActive(value != 0);
}

void Panel_Withdraw::__BtnClose() {
  PlayTouchSound();
  __BackHome();
}

void Panel_Withdraw::__BackHome() { UIManager::Instance().HidePanel<Panel_Withdraw>(); }

// --- Panel_CunQian ---------------------------------------------------------------------------

void Panel_CunQian::_OnInit() {
  data = &HD_DataManager::Instance()->data;
  engine::Node* root = m_myGo.get();
  btnClose = ButtonAt(root->Find("btnClose"));
  txtMoney = TextAt(root->Find("imgBg/txtMoney"));
  btnLing = ButtonAt(root->Find("btnLing"));
  btnTX = ButtonAt(root->Find("btnTX"));
}

void Panel_CunQian::_AddEvent() {
  if (btnClose) btnClose->onClick.Add([this] { __BtnClose(); });
}

void Panel_CunQian::__BtnClose() {
  PlayTouchSound();
  __BackHome();
}

void Panel_CunQian::__BackHome() { UIManager::Instance().HidePanel<Panel_CunQian>(); }

}  // namespace Pairo
