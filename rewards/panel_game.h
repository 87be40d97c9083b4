// rewards/panel_game.h: the HUD over the match board: level and coupon labels, the four prop
// buttons, the entry buttons to the reward panels and the settings, their badges, and the hand
// that points at an object on the first level.
//
// Rules:
// - Opened once by the main host on "Normal"; refreshes itself every 30th frame from the level
//   and reward records (nothing pushes changes to it).
// - A badge is the first child of its button; only the badge is switched.
// - Every button first plays the click sound. A prop runs only after its rewarded video paid
//   out; taps on a prop while a video is being shown are ignored.
// - Hints bought here earn check-in days (DaKaTask).
#pragma once

#include <functional>
#include <string>

#include "engine/math.h"
#include "engine/node.h"
#include "shell/base_panel.h"

class GameData;
class HD_JsonData;
namespace engine {
class Text;
}

namespace Pairo {

class Panel_Game : public BasePanel {
 public:
  Panel_Game() { m_path = "Panel_New/Panel_Game"; }
  std::string TypeName() const override { return "Pairo.Panel_Game"; }

  // Hints needed (useTipCount, a running total) for the day after `dKDays`; 0 past day 6.
  static int HintsForNextDay(int dKDays);
  // Badge rules over the reward record.
  static bool TaskBadge(const HD_JsonData& d);
  static bool DaKaBadge(const HD_JsonData& d);
  static bool FuLiBadge(const HD_JsonData& d);

  void __UpUI();
  void DaKaTask();

  // What each prop does once its video paid out (after the click sound and the video).
  void __OnCheXiaoReward();
  void __OnTiShiReward();
  void __OnResetReward();
  void __OnSkillReward();

  engine::Vec3 v3Wts{}, followPos{};

 protected:
  void _OnInit() override;
  void _AddEvent() override;
  void _RemoveAtAll() override;

 private:
  void __UpdateInfo();
  void __BtnSetClick();
  void __BtnCloseSetClick();
  void __BtnCheXiaoClick();
  void __BtnTiShiClick();
  void __BtnResetClick();
  void __BtnSkillClick();
  void __BtnTXClick();
  void __BtnTaskClick();
  void __BtnDaKaClick();
  void __BtnFuLiClick();

  void UpdateGuide();
  void Wire(const engine::Ref<engine::Node>& button, void (Panel_Game::*handler)());
  // Shows a rewarded video and runs `onReward` once it paid out.
  void ShowRewarded(std::function<void()> onReward);

  HD_JsonData* hD_JsonData = nullptr;
  GameData* gameData = nullptr;
  engine::Ref<engine::Node> PanelNewPlayer, finger, btnSet, btnTX, btnTask, btnDaKa, btnFuLi,
      btnCheXiao, btnTiShi, btnReset, btnSkill, imgSet, btnCloseSet;
  engine::Ref<engine::Text> txtMoneyQuan, txtLV;
};

}  // namespace Pairo
