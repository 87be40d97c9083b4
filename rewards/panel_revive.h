// rewards/panel_revive.h: the offer after a full tray: ten seconds to watch one rewarded video
// that clears the tray, or give up and see the loss.
//
// Rules:
// - Opened by the board when the seventh object lands in the tray; closed by the countdown's
//   tenth tick, by the give-up button, or by the reward of its video.
// - The countdown stands still from the moment the revive button asks for a video until the
//   video is over; without a reward it goes on from where it stood.
// - A reward only counts while this panel is open on the board it was opened for; a reward that
//   comes later does nothing.
// - "imgs" holds one picture per number, child i showing i; the template shows the starting one.
#pragma once

#include <string>

#include "engine/node.h"
#include "shell/base_panel.h"
#include "ui/timer.h"

class GameCtrl;
class HD_JsonData;

namespace Pairo {

class Panel_Revive : public BasePanel {
 public:
  static constexpr int kCountdown = 10;  // seconds

  Panel_Revive() { m_path = "Panel_New/Panel_Revive"; }
  std::string TypeName() const override { return "Pairo.Panel_Revive"; }

  // Ticks of the countdown so far; paused while a video is being watched.
  int ticks() const { return _strDelay ? _strDelay->TriggerCount() : 0; }
  bool counting() const { return _strDelay && _strDelay->IsRunning(); }

 protected:
  void _OnInit() override;
  void _AddEvent() override;
  void _RemoveAtAll() override;

 private:
  void __BtnClose();
  void __BtnADRevive();
  void __BackHome();
  void OnTick(int count);
  void OnVideoOver(bool watched);
  // Closes this panel and opens the loss.
  void GiveUp();

  engine::Ref<engine::Node> btnClose, btnADRevive, imgs;
  Lumo::TimerPtr _strDelay;
  HD_JsonData* hD_JsonData = nullptr;
  engine::Ref<GameCtrl> board_;  // the board this offer was made for
  int boardNumber_ = 0;
};

}  // namespace Pairo
