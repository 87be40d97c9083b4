// rewards/panel_game_over.h: the result of a level: the win advances and saves the level and
// counts for the tasks, the bonus tasks and analytics; the loss is reported. Its one button
// builds the next level, or the same one again after a loss.
//
// Rules:
// - Opened through the panel manager on "Normal"; the opener then calls ChoosePanel.
// - One result per board: a second ChoosePanel for a board that already showed its result does
//   nothing, so a level never advances twice (a win that reaches the panel twice, a loss and a
//   late win). A board is a GameCtrl and its LoadLv count.
// - After either outcome the interstitial rule may show an advert (ShowsInterstitial).
#pragma once

#include <string>

#include "engine/node.h"
#include "shell/base_panel.h"

class GameData;
class HD_JsonData;

namespace Pairo {

class Panel_GameOver : public BasePanel {
 public:
  Panel_GameOver() { m_path = "Panel_New/Panel_GameOver"; }
  std::string TypeName() const override { return "Pairo.Panel_GameOver"; }

  // An interstitial follows the result of level `level` (after a win's increment): from 5 on,
  // every even level, and every level above 30.
  static bool ShowsInterstitial(int level);

  void ChoosePanel(bool isPass);

 protected:
  void _OnInit() override;
  void _AddEvent() override;
  void _RemoveAtAll() override;

 private:
  void __BtnNext();
  void Win();
  void Lose();

  engine::Ref<engine::Node> imgWin, imgFail, btnNext, btnReset;
  GameData* gameData = nullptr;
  HD_JsonData* hD_JsonData = nullptr;
};

}  // namespace Pairo
