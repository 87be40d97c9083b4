/*
 * Keeps the HUD in step with the level and reward records by polling, and turns button taps into
 * panels or props. A prop tap goes through ShowRewarded to an __On...Reward method, which acts on
 * the current GameCtrl if there is one; the hint and reset rewards also count task progress in the
 * ledger. Those changes reach the labels and badges at the next refresh, not at once. The update
 * callback registered in _OnInit has to be removed in _RemoveAtAll.
 */
#include "rewards/panel_game.h"

#include <algorithm>

#include "board/board_hooks.h"
#include "board/game_ctrl.h"
#include "board/pemi_data_manager.h"
#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/time.h"
#include "engine/ui_graphics.h"
#include "engine/ui_widgets.h"
#include "platform/jh_ad_manager.h"
#include "rewards/hd_data_manager.h"
#include "rewards/panel_fuli.h"
#include "rewards/panel_task.h"
#include "rewards/panel_withdraw.h"
#include "shell/game_ui_manager.h"
#include "shell/main_manager.h"
#include "ui/ui_manager.h"

namespace Pairo {

namespace {
constexpr int kRefreshFrames = 30;
// Where the hand points, from the first platform object: a little right and nearer the player.
constexpr engine::Vec3 kFingerOffset{0.5f, 0, -1};

void PlaySound(const std::string& name) {
  if (auto& play = BoardHooks::Get().playSound) play(name);
}
void Click() { PlaySound("touchButton.mp3"); }

// Compares before switching, because this runs at every refresh and the badge seldom changes;
// SetText below does the same for labels.
void SetBadge(const engine::Ref<engine::Node>& button, bool on) {
  if (!button) return;
  if (engine::Node* badge = button->GetChild(0)) {
    if (badge->activeSelf() != on) badge->SetActive(on);
  }
}

void SetText(const engine::Ref<engine::Text>& label, std::string text) {
  if (label && label->text() != text) label->SetText(std::move(text));
}
}  // namespace

// The totals aren't added up: with 10 hints used, the first day is earned, and as days two and
// three also ask for 10, one more hint on each of those days is enough. The 0 outside 0 to 6 is
// met by any count, so callers must check the range themselves, as DaKaTask does.
int Panel_Game::HintsForNextDay(int dKDays) {
  static constexpr int kHints[7] = {10, 10, 10, 20, 30, 40, 300};
  return dKDays >= 0 && dKDays < 7 ? kHints[dKDays] : 0;
}

bool Panel_Game::TaskBadge(const HD_JsonData& d) {
  // State 1 is kTaskReached: the target is met and the reward not yet taken. Claimed tasks (2)
  // don't light the badge.
  return std::find(d.taskType.begin(), d.taskType.end(), 1) != d.taskType.end();
}

bool Panel_Game::DaKaBadge(const HD_JsonData&) {
  // The check-in button has no reward behind it yet, so there is nothing to collect there.
  return false;
}

bool Panel_Game::FuLiBadge(const HD_JsonData& d) {
  // The one-time coupon bonus lights the badge by itself, whatever the task states; the 10 is the
  // same threshold the bonus panel uses.
  if (!d.isLingFuLi_200 && d.gongXianValue >= 10) return true;
  // Only days the bonus panel opens (up to the current bonus day; the first day always shows).
  const int days = std::clamp(d.loadDayCount(), 1, 7);
  // Bonus day 3 searches the first 12 states, indexes 0 to 11. The bound by the vector's size
  // keeps the end iterator valid if the list is shorter.
  const int last = std::min(days * 4, static_cast<int>(d.fuLiTaskType.size()));
  return std::find(d.fuLiTaskType.begin(), d.fuLiTaskType.begin() + last, 1) !=
         d.fuLiTaskType.begin() + last;
}

void Panel_Game::_OnInit() {
  hD_JsonData = &HD_DataManager::Instance()->data;
  gameData = &Pemi_DataManager::Instance()->data;
  engine::Node* root = node();
  auto find = [root](const char* path) { return engine::Ref<engine::Node>(root->Find(path)); };
  PanelNewPlayer = find("PanelNewPlayer");
  finger = PanelNewPlayer ? engine::Ref<engine::Node>(PanelNewPlayer->Find("finger")) : nullptr;
  btnSet = find("Panel/btnSet");
  btnTX = find("Panel/bg/btnTX");
  btnTask = find("Panel/btnTask");
  btnDaKa = find("Panel/btnDaKa");
  btnFuLi = find("Panel/btnFuLi");
  btnCheXiao = find("Panel/imgDi/btnCheXiao");
  btnTiShi = find("Panel/imgDi/btnTiShi");
  btnReset = find("Panel/imgDi/btnReset");
  btnSkill = find("Panel/imgDi/btnSkill");
  imgSet = find("Panel/imgSet");
  btnCloseSet = find("Panel/imgSet/btnCloseSet");
  auto label = [root](const char* path) -> engine::Ref<engine::Text> {
    engine::Node* n = root->Find(path);
    return n ? n->GetBehaviour<engine::Text>() : nullptr;
  };
  txtMoneyQuan = label("Panel/bg/txtMoneyQuan");
  txtLV = label("Panel/bg/txtLV");
  if (btnSet) btnSet->SetActive(true);
  if (imgSet) imgSet->SetActive(false);
  // Fills the labels now; otherwise they would show the prefab's text until the next 30th frame.
  __UpUI();
  MainManager::Instance().RegisterUpdate(Callback<>(this, &Panel_Game::__UpdateInfo));
}

void Panel_Game::_RemoveAtAll() {
  // Needs the same object and method pair as the registration, or the manager would keep a
  // callback to a panel that is gone.
  MainManager::Instance().UnregisterUpdate(Callback<>(this, &Panel_Game::__UpdateInfo));
}

void Panel_Game::__UpdateInfo() {
  if (engine::Time::frameCount() % kRefreshFrames == 0) __UpUI();
}

void Panel_Game::__UpUI() {
  // UpdateGuide reads gameData unchecked, so this test has to come before it.
  if (!hD_JsonData || !gameData) return;
  UpdateGuide();
  SetText(txtMoneyQuan, std::to_string(hD_JsonData->moneyQuan()));
  SetText(txtLV, "第" + std::to_string(gameData->currentLV) + "关");
  SetBadge(btnTask, TaskBadge(*hD_JsonData));
  SetBadge(btnDaKa, DaKaBadge(*hD_JsonData));
  SetBadge(btnFuLi, FuLiBadge(*hD_JsonData));
}

// The guide shows only while currentLV is 0. Nothing tells it about a win: Panel_GameOver raises
// the level, and the next refresh hides the guide.
void Panel_Game::UpdateGuide() {
  if (!PanelNewPlayer) return;
  const bool first = gameData->currentLV == 0;
  if (PanelNewPlayer->activeSelf() != first) PanelNewPlayer->SetActive(first);
  if (!first || !finger) return;
  GameCtrl* ctrl = GameCtrl::Existing();
  engine::Camera* cam = engine::Camera::main();
  // Without a board, a camera or a first platform object the hand stays where it was, and the next
  // refresh tries again.
  if (!ctrl || !cam || ctrl->PingTaiProp.empty() || !ctrl->PingTaiProp.front()) return;
  // The offset is added in world space, before the projection. The screen point is then turned
  // back into a world position on the finger's rectangle; if that fails, the hand isn't moved.
  v3Wts = cam->WorldToScreenPoint(ctrl->PingTaiProp.front()->position() + kFingerOffset);
  if (auto world = engine::ui::ScreenToWorldInRect(*finger, {v3Wts.x, v3Wts.y})) {
    followPos = *world;
    finger->SetPosition(followPos);
  }
}

// Counts one used hint and, when the total is high enough, earns a check-in day. The hint is
// counted first, so the tenth hint itself earns the first day. Clearing isCanDaKa stops further
// hints from earning another day until the flag is set again.
void Panel_Game::DaKaTask() {
  HD_DataManager* ledger = HD_DataManager::Instance();
  HD_JsonData& d = ledger->data;
  ++d.useTipCount;
  if (d.isCanDaKa && d.dKDays >= 0 && d.dKDays <= 6 && d.useTipCount >= HintsForNextDay(d.dKDays)) {
    ++d.dKDays;
    d.isCanDaKa = false;
    // The check-in task is the last of the bonus day's four: day 2 gives 2 * 4 - 1 = 7.
    ledger->UpdateFuLiTask(d.loadDayCount() * 4 - 1);
  }
  // Saves even when no day was earned, since the hint total has changed.
  ledger->SaveByJson();
}

// --- buttons -------------------------------------------------------------------------------

void Panel_Game::Wire(const engine::Ref<engine::Node>& button, void (Panel_Game::*handler)()) {
  // A missing node or button component is skipped, so a changed prefab loses that button's action
  // but doesn't crash.
  engine::Button* b = button ? button->GetBehaviour<engine::Button>() : nullptr;
  if (b) b->onClick.Add([this, handler] { (this->*handler)(); });
}

void Panel_Game::_AddEvent() {
  Wire(btnTX, &Panel_Game::__BtnTXClick);
  Wire(btnTask, &Panel_Game::__BtnTaskClick);
  Wire(btnDaKa, &Panel_Game::__BtnDaKaClick);
  Wire(btnFuLi, &Panel_Game::__BtnFuLiClick);
  Wire(btnSet, &Panel_Game::__BtnSetClick);
  Wire(btnCloseSet, &Panel_Game::__BtnCloseSetClick);
  Wire(btnCheXiao, &Panel_Game::__BtnCheXiaoClick);
  Wire(btnTiShi, &Panel_Game::__BtnTiShiClick);
  Wire(btnReset, &Panel_Game::__BtnResetClick);
  Wire(btnSkill, &Panel_Game::__BtnSkillClick);
}

void Panel_Game::__BtnTXClick() {
  Click();
  UIManager::Instance().ShowPanel<Panel_Withdraw>(panelLevel::Normal);
}

void Panel_Game::__BtnTaskClick() {
  Click();
  UIManager::Instance().ShowPanel<Panel_Task>(panelLevel::Normal);
}

void Panel_Game::__BtnDaKaClick() { Click(); }

void Panel_Game::__BtnFuLiClick() {
  Click();
  UIManager::Instance().ShowPanel<Panel_FuLi>(panelLevel::Normal);
}

void Panel_Game::__BtnSetClick() {
  Click();
  Lumo::UIManager::Instance().Create("Panel_New/PanelSettingsUI");
}

void Panel_Game::__BtnCloseSetClick() {
  Click();
  // Restores the state set in _OnInit: settings button shown, settings box hidden.
  if (btnSet) btnSet->SetActive(true);
  if (imgSet) imgSet->SetActive(false);
}

void Panel_Game::__BtnCheXiaoClick() {
  Click();
  ShowRewarded([this] { __OnCheXiaoReward(); });
}

void Panel_Game::__BtnTiShiClick() {
  Click();
  ShowRewarded([this] { __OnTiShiReward(); });
}

void Panel_Game::__BtnResetClick() {
  Click();
  ShowRewarded([this] { __OnResetReward(); });
}

void Panel_Game::__BtnSkillClick() {
  Click();
  ShowRewarded([this] { __OnSkillReward(); });
}

void Panel_Game::__OnCheXiaoReward() {
  PlaySound("cheHui.mp3");
  if (GameCtrl* ctrl = GameCtrl::Existing()) ctrl->CheXiao();
}

void Panel_Game::__OnTiShiReward() {
  PlaySound("tip.mp3");
  if (GameCtrl* ctrl = GameCtrl::Existing()) ctrl->Tip();
  DaKaTask();
  HD_DataManager* ledger = HD_DataManager::Instance();
  // The hint task is the third of the bonus day's four: day 2 gives 2 * 4 - 2 = 6. It is counted
  // apart from the check-in day, so it moves on even when DaKaTask earns none.
  ledger->UpdateFuLiTask(ledger->data.loadDayCount() * 4 - 2);
}

void Panel_Game::__OnResetReward() {
  HD_DataManager* ledger = HD_DataManager::Instance();
  // One reset counts toward two tasks. No check is needed here, because the ledger refuses counts
  // past a target.
  ledger->UpdateTask(1);
  ledger->UpdateTask(5);
  PlaySound("reset.mp3");
  if (GameCtrl* ctrl = GameCtrl::Existing()) ctrl->LoadLv();
}

void Panel_Game::__OnSkillReward() {
  PlaySound("skill.mp3");
  if (GameCtrl* ctrl = GameCtrl::Existing()) ctrl->Skill();
}

void Panel_Game::ShowRewarded(std::function<void()> onReward) {
  // A tap while a video is on answers false at once there, so one video buys one prop.
  JHRewardAd& ad = JHADManager::Instance().rewardAd;
  // The reward comes after the video: the HUD may be gone by then (a scene reload).
  engine::Ref<engine::Node> alive = m_myGo;
  // The reward lambdas hold a bare `this`, so the reference must be tested when the video pays
  // out, not when it starts. If the HUD is gone by then, the reward is dropped.
  ad.Show([alive, onReward = std::move(onReward)] {
    if (alive) onReward();
  });
}

}  // namespace Pairo
