#include "rewards/panel_revive.h"

#include "board/game_ctrl.h"
#include "engine/log.h"
#include "engine/ui_widgets.h"
#include "platform/jh_ad_manager.h"
#include "rewards/hd_data_manager.h"
#include "rewards/panel_game_over.h"
#include "rewards/panel_helpers.h"
#include "shell/game_ui_manager.h"
#include "shell/gi.h"

namespace Pairo {

void Panel_Revive::_OnInit() {
  engine::Node* root = node();
  btnClose = root->Find("imgBg/btnClose");
  btnADRevive = root->Find("imgBg/btnADRevive");
  imgs = root->Find("imgBg/imgs");
  hD_JsonData = &HD_DataManager::Instance()->data;
  if (GameCtrl* ctrl = GameCtrl::Existing()) {
    board_ = ctrl;
    boardNumber_ = ctrl->board();
  }
  // The timer may outlive this panel object by a scene reload; it asks the node first.
  engine::Ref<engine::Node> alive = m_myGo;
  _strDelay = GI::TimerMgr().StartTimer(
      [this, alive](Lumo::ITimer& t) {
        if (alive) OnTick(t.TriggerCount());
      },
      1.0f);
}

void Panel_Revive::_AddEvent() {
  if (engine::Button* b = ButtonAt(btnClose.get())) b->onClick.Add([this] { __BtnClose(); });
  if (engine::Button* b = ButtonAt(btnADRevive.get())) b->onClick.Add([this] { __BtnADRevive(); });
}

void Panel_Revive::_RemoveAtAll() {
  if (_strDelay) _strDelay->Kill();
  _strDelay = nullptr;
}

void Panel_Revive::OnTick(int count) {
  if (count >= kCountdown) {
    GiveUp();
    return;
  }
  engine::Node* pictures = imgs.get();
  if (!pictures) return;
  const int shown = kCountdown - count;
  for (int i = 0; i < pictures->childCount(); ++i) ShowChild(pictures, i, i == shown);
}

void Panel_Revive::__BtnClose() {
  PlayBoardSound("touchButton.mp3");
  GiveUp();
}

void Panel_Revive::GiveUp() {
  __BackHome();
  if (auto* result = UIManager::Instance().ShowPanel<Panel_GameOver>(panelLevel::Normal))
    result->ChoosePanel(false);
}

void Panel_Revive::__BtnADRevive() {
  PlayBoardSound("touchButton.mp3");
  JHRewardAd& ad = JHADManager::Instance().rewardAd;
  // One video at a time: the one on screen answers for this panel already.
  if (ad.IsShowing()) return;
  if (!ad.IsLoaded()) {
    ad.Show(std::function<void()>());  // tells the player there is no video; the clock goes on
    return;
  }
  if (_strDelay) _strDelay->Pause();
  engine::Ref<engine::Node> alive = m_myGo;
  ad.Show([this, alive](bool watched) {
    // Closed in the meantime (or the scene went): the level is over, the reward buys nothing.
    if (alive) OnVideoOver(watched);
  });
}

void Panel_Revive::OnVideoOver(bool watched) {
  GameCtrl* ctrl = board_.get();
  const bool sameBoard = ctrl && ctrl->board() == boardNumber_ && !ctrl->resultShown();
  if (!watched || !sameBoard) {
    if (_strDelay) _strDelay->Continue();
    return;
  }
  __BackHome();
  PlayBoardSound("skill.mp3");
  ctrl->Skill();
}

void Panel_Revive::__BackHome() { UIManager::Instance().HidePanel<Panel_Revive>(); }

}  // namespace Pairo
