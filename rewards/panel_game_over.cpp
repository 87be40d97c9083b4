/*
 * Shows the result of a board once, win or lose, and records what follows from it. ChoosePanel is
 * the entry: it turns away a repeated result, runs Win or Lose, then decides on an interstitial
 * from the level as it stands afterwards. Both result buttons lead to __BtnNext, which hides the
 * panel and loads a level.
 */
#include "rewards/panel_game_over.h"

#include "board/game_ctrl.h"
#include "board/pemi_data_manager.h"
#include "engine/json.h"
#include "engine/log.h"
#include "engine/ui_widgets.h"
#include "platform/jh_ad_manager.h"
#include "rewards/hd_data_manager.h"
#include "rewards/panel_helpers.h"
#include "shell/game_ui_manager.h"
#include "shell/gi.h"

namespace Pairo {

namespace {
// The board whose result was shown last. Kept outside the panel: the panel is made anew for
// every result.
struct ShownResult {
  // Both parts are needed: another controller may reach the same board number, and one controller
  // goes through several boards.
  engine::Ref<GameCtrl> ctrl;
  int board = 0;
};
ShownResult& LastShown() {
  static ShownResult shown;
  return shown;
}

// False when the current board already showed its result; else marks it shown.
bool FirstResultOfBoard() {
  GameCtrl* ctrl = GameCtrl::Existing();
  // With no controller there is nothing to compare, so the result is shown and not remembered.
  if (!ctrl) return true;
  ShownResult& last = LastShown();
  if (last.ctrl.get() == ctrl && last.board == ctrl->board()) return false;
  last.ctrl = ctrl;
  last.board = ctrl->board();
  return true;
}
}  // namespace

bool Panel_GameOver::ShowsInterstitial(int level) {
  // Levels 6, 8 and 10 show one, 5 and 7 don't, and from 31 on every level does.
  return level >= 5 && (level % 2 == 0 || level > 30);
}

void Panel_GameOver::_OnInit() {
  engine::Node* root = node();
  imgWin = root->Find("imgWin");
  imgFail = root->Find("imgFail");
  btnNext = imgWin ? imgWin->Find("btnNext") : nullptr;
  btnReset = imgFail ? imgFail->Find("btnReset") : nullptr;
  gameData = &Pemi_DataManager::Instance()->data;
  hD_JsonData = &HD_DataManager::Instance()->data;
}

void Panel_GameOver::_AddEvent() {
  // One handler serves both buttons, because Win has already raised currentLV and Lose has left it
  // alone.
  for (engine::Node* n : {btnNext.get(), btnReset.get()})
    if (engine::Button* b = ButtonAt(n)) b->onClick.Add([this] { __BtnNext(); });
}

void Panel_GameOver::_RemoveAtAll() { engine::Log::Info("关闭广告后直接再加载广告"); }

void Panel_GameOver::ChoosePanel(bool isPass) {
  // Stops a second report from raising the level and counting the tasks twice for one board.
  if (!FirstResultOfBoard()) {
    engine::Log::Warning("Panel_GameOver: this board already showed its result");
    return;
  }
  if (isPass)
    Win();
  else
    Lose();
  // Runs after Win has raised the level: winning level 5 tests 6 and shows an ad, while losing it
  // tests 5 and doesn't.
  if (ShowsInterstitial(gameData->currentLV)) JHADManager::Instance().intersAd.Show();
}

void Panel_GameOver::Win() {
  if (imgWin) imgWin->SetActive(true);
  if (imgFail) imgFail->SetActive(false);
  ++gameData->currentLV;
  Pemi_DataManager::Instance()->SaveByJson();
  PlayBoardSound("pass.mp3");
  HD_DataManager* ledger = HD_DataManager::Instance();
  ledger->UpdateTask(10);
  ledger->UpdateTask(11);
  // The level task is the first of the bonus day's four: day 2 gives 2 * 4 - 4 = 4.
  ledger->UpdateFuLiTask(hD_JsonData->loadDayCount() * 4 - 4);
  // The map form: the level goes to the game server only, not to attribution.
  auto& analytics = GI::Analytics();
  analytics.SendEvent(analytics.EventLevelUp(),
                      engine::Json{{analytics.ParamLevel(), gameData->currentLV}});
}

void Panel_GameOver::Lose() {
  if (imgWin) imgWin->SetActive(false);
  if (imgFail) imgFail->SetActive(true);
  PlayBoardSound("fail.mp3");
  auto& analytics = GI::Analytics();
  analytics.SendEvent("game_fail", engine::Json{{analytics.ParamLevel(), gameData->currentLV}});
}

void Panel_GameOver::__BtnNext() {
  PlayBoardSound("touchButton.mp3");
  // Nothing after this call uses the panel's members, so it doesn't matter here whether hiding
  // destroys the panel.
  UIManager::Instance().HidePanel<Panel_GameOver>();
  if (GameCtrl* ctrl = GameCtrl::Existing()) ctrl->LoadLv();
}

}  // namespace Pairo
