/*
 * Draws one bonus day at a time from the live reward record and pays out its tasks. The selected
 * day, `indexBtn`, ties it together: a tab tap changes it, and both drawing and claiming turn it
 * into a flat task index of day * 4 + row. Claim handlers change the record first, then save it,
 * then call UpdateTaskUI, which redraws everything from the record, so no display state is kept
 * besides the selected day. _OnInit must run first, since it sets the record pointer and the node
 * references.
 */
#include "rewards/panel_fuli.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/pool.h"
#include "rewards/hd_data_manager.h"
#include "rewards/panel_helpers.h"
#include "shell/game_ui_manager.h"
#include "ui/ui_effects.h"

namespace Pairo {

namespace {
// The product, 28, must equal HD_JsonData::kFuLiTaskCount, because labels, targets, counts and
// states are all indexed by day * kKinds + kind.
constexpr int kDays = 7, kKinds = 4;
// Day tab children.
constexpr int kSelected = 0, kUnselected = 1, kMark = 2, kTinted = 3, kLock = 6;
// Task row children.
constexpr int kRowText = 0, kRowGo = 2, kRowClaim = 3, kRowDone = 4;

const engine::Color kTintSelected{0.34f, 0.1f, 0.1f, 1};
const engine::Color kTintBefore{0.7f, 0.74f, 0.53f, 1};
const engine::Color kTintAfter{1, 1, 1, 1};

}  // namespace

// The labels follow the order of HD_DataManager::fuLiTaskArray, and the numbers in them are
// written by hand, so a changed target needs its label changed too.
Panel_FuLi::Panel_FuLi()
    : fuLiTaskInfo{"累计通关5关", "累计领取幸运红包5次", "累计使用提示5次", "累计打卡1天",
                   // The second day's level task counts to 20, and says so.
                   "累计通关20关", "累计领取幸运红包10次", "累计使用提示10次", "累计打卡2天",
                   "累计通关30关", "累计领取幸运红包20次", "累计使用提示20次", "累计打卡3天",
                   "累计通关50关", "累计领取幸运红包30次", "累计使用提示30次", "累计打卡4天",
                   "累计通关70关", "累计领取幸运红包50次", "累计使用提示50次", "累计打卡5天",
                   "累计通关100关", "累计领取幸运红包200次", "累计使用提示100次", "累计打卡6天",
                   "累计通关200关", "累计领取幸运红包400次", "累计使用提示200次", "累计打卡7天"} {
  m_path = "Panel_New/Panel_FuLi";
}

void Panel_FuLi::_OnInit() {
  hD_JsonData = &HD_DataManager::Instance()->data;
  engine::Node* root = m_myGo.get();
  btnClose = ButtonAt(root->Find("imgBg/btnClose"));
  btnTX = ButtonAt(root->Find("imgBg/img/btnTX"));
  btnLing_10 = ButtonAt(root->Find("imgBg/img/img1/btnLing_10"));
  if (engine::Node* n = root->Find("imgBg/img/txtMoneyQuan"))
    txtMoneyQuan = n->GetBehaviour<engine::Text>();
  if (engine::Node* n = root->Find("imgBg/imgGX/txtGongXian"))
    txtGongXian = n->GetBehaviour<engine::Text>();
  days = root->Find("imgBg/days");
  taskGrids = root->Find("imgBg/taskGrids");
  img1 = root->Find("imgBg/img/img1");

  btnDays.clear();
  btnsLing.clear();
  for (int i = 0; i < kDays; ++i) {
    // A missing tab or button still adds an empty entry, so a position in the list stays equal to
    // the day; the same holds for rows in btnsLing.
    engine::Button* b = ButtonAt(days ? days->GetChild(i) : nullptr);
    if (b) b->onClick.Add([this, i] { __BtnDaysClick(i); });
    btnDays.emplace_back(b);
  }
  for (int j = 0; j < kKinds; ++j) {
    engine::Node* row = taskGrids ? taskGrids->GetChild(j) : nullptr;
    if (engine::Button* go = ButtonAt(row ? row->GetChild(kRowGo) : nullptr))
      go->onClick.Add([this] { __BtnClose(); });
    engine::Button* claim = ButtonAt(row ? row->GetChild(kRowClaim) : nullptr);
    if (claim) claim->onClick.Add([this, j] { __BtnLing(j); });
    btnsLing.emplace_back(claim);
  }
  // Opens on the current bonus day, counted from zero: day 3 selects tab 2, and day 0 (not begun)
  // selects tab 0 instead of -1. It must be set before the first redraw, which indexes the task
  // arrays with it.
  indexBtn = std::max(hD_JsonData->loadDayCount() - 1, 0);
  UpdateTaskUI();
}

void Panel_FuLi::_AddEvent() {
  if (btnClose) btnClose->onClick.Add([this] { __BtnClose(); });
  if (btnTX) btnTX->onClick.Add([this] { __BtnTXClick(); });
  if (btnLing_10) btnLing_10->onClick.Add([this] { __BtnLing10(); });
}

void Panel_FuLi::UpdateTaskUI() {
  if (!hD_JsonData) return;
  const HD_JsonData& d = *hD_JsonData;
  if (txtMoneyQuan) txtMoneyQuan->SetText(std::to_string(d.moneyQuan()));
  if (txtGongXian) txtGongXian->SetText(std::to_string(d.gongXianValue));

  for (int i = 0; i < kDays; ++i) {
    engine::Node* tab = days ? days->GetChild(i) : nullptr;
    if (!tab) continue;
    ShowChild(tab, kSelected, i == indexBtn);
    ShowChild(tab, kUnselected, i != indexBtn);
    ShowChild(tab, kMark, false);
    ShowChild(tab, kLock, i > d.loadDayCount() - 1);
    if (engine::Node* tinted = tab->GetChild(kTinted))
      if (auto* g = tinted->GetBehaviour<engine::Graphic>())
        g->SetColor(i == indexBtn ? kTintSelected : i < indexBtn ? kTintBefore : kTintAfter);
  }

  // Exactly one of the three children shows: not enough points, ready to claim, or claimed. The
  // limit between 9 and 10 points must match the test in __BtnLing10.
  ShowChild(img1.get(), 0, !d.isLingFuLi_200 && d.gongXianValue <= 9);
  ShowChild(img1.get(), 1, !d.isLingFuLi_200 && d.gongXianValue > 9);
  ShowChild(img1.get(), 2, d.isLingFuLi_200);

  for (int j = 0; j < kKinds; ++j) {
    engine::Node* row = taskGrids ? taskGrids->GetChild(j) : nullptr;
    if (!row) continue;
    // With the second day selected (indexBtn 1), row 2 gives 1 * 4 + 2 = 6, whose target is 10.
    const int index = indexBtn * kKinds + j;
    const int progress = d.fuLiTaskSld[index], target = HD_DataManager::fuLiTaskArray[index];
    if (engine::Node* t = row->GetChild(kRowText))
      if (auto* text = t->GetBehaviour<engine::Text>())
        text->SetText(fuLiTaskInfo[index] + "<color=#2334FF> (" + std::to_string(progress) + "/" +
                      std::to_string(target) + ")</color>");
    // Claimed is tested first because a claimed task keeps its full count, which alone would show
    // the claim button again.
    const bool claimed = d.fuLiTaskType[index] == kTaskClaimed;
    const bool running = !claimed && progress < target;
    ShowChild(row, kRowGo, running);
    ShowChild(row, kRowClaim, !claimed && !running);
    ShowChild(row, kRowDone, claimed);
  }
}

void Panel_FuLi::__BtnDaysClick(int day) {
  PlayTouchSound();
  // On bonus day 3, tab 3 fails this test (3 > 2) and the tip names day 4. The tip hangs under the
  // panel's parent, so it is no part of the panel's own tree.
  if (day > hD_JsonData->loadDayCount() - 1) {
    engine::Node* parent = m_myGo ? m_myGo->parent() : nullptr;
    if (engine::Node* tip = engine::Pools::Get(Lumo::UITipCol::kPoolName).Spawn("Tip", parent))
      if (auto* col = tip->GetBehaviour<Lumo::UITipCol>())
        col->TxtString("第" + std::to_string(day + 1) + "天开启");
    return;
  }
  indexBtn = day;
  UpdateTaskUI();
  engine::Log::Info(std::to_string(indexBtn) + " ************");
}

void Panel_FuLi::__BtnLing(int kind) {
  if (!hD_JsonData || kind < 0 || kind >= kKinds) return;
  const int index = kind + indexBtn * kKinds;
  if (hD_JsonData->fuLiTaskType[index] != kTaskReached) return;  // claimed, or not reached
  // Points and state change together before the one save, so the file doesn't get one without the
  // other.
  hD_JsonData->gongXianValue += kPointsPerTask;
  hD_JsonData->fuLiTaskType[index] = kTaskClaimed;
  HD_DataManager::Instance()->SaveByJson();
  UpdateTaskUI();
}

void Panel_FuLi::__BtnLing10() {
  if (!hD_JsonData || hD_JsonData->isLingFuLi_200 || hD_JsonData->gongXianValue < 10) return;
  // The points are a threshold and aren't spent. The setter caps the sum, so 999900 coupons become
  // 1000000, not 1000100.
  hD_JsonData->setMoneyQuan(hD_JsonData->moneyQuan() + kBonusCoupons);
  hD_JsonData->isLingFuLi_200 = true;
  HD_DataManager::Instance()->SaveByJson();
  UpdateTaskUI();
}

void Panel_FuLi::__BtnTXClick() { PlayTouchSound(); }

void Panel_FuLi::__BtnClose() {
  PlayTouchSound();
  __BackHome();
}

void Panel_FuLi::__BackHome() { UIManager::Instance().HidePanel<Panel_FuLi>(); }

}  // namespace Pairo
