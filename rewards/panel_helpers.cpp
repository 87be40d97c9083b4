/*
 * Null-tolerant widget lookups, two sound calls, and the arithmetic that turns coupon balances and
 * fractions into figures and text for display.
 */
#include "rewards/panel_helpers.h"

#include <cmath>

#include "board/board_hooks.h"
#include "engine/node.h"
#include "engine/ui_graphics.h"
#include "engine/ui_widgets.h"
#include "services/audio_manager.h"
#include "shell/gi.h"

namespace Pairo {

void PlayTouchSound() { GI::AudioMgr().PlayOneShot(Lumo::AudioConfig::click); }

void PlayBoardSound(const std::string& name) {
  if (auto& play = BoardHooks::Get().playSound) play(name);
}

engine::Button* ButtonAt(engine::Node* n) {
  return n ? n->GetBehaviour<engine::Button>() : nullptr;
}
engine::Text* TextAt(engine::Node* n) { return n ? n->GetBehaviour<engine::Text>() : nullptr; }

void ShowChild(engine::Node* parent, int index, bool on) {
  if (engine::Node* c = parent ? parent->GetChild(index) : nullptr) c->SetActive(on);
}

int MoneyFen(int moneyQuan) { return moneyQuan / 100; }

// Goes through MoneyFen, so the figure matches the label: 10099 coupons give 100 fen and 1.0, not
// 1.0099.
double MoneyYuan(int moneyQuan) { return MoneyFen(moneyQuan) / 100.0; }

std::string YuanText(int fen) {
  // Division truncates towards zero, so the sign is added apart: -5 fen has 0 whole yuan and must
  // still read -0.05.
  std::string text = (fen < 0 ? "-" : "") + std::to_string(std::abs(fen / 100));
  int cents = std::abs(fen % 100);
  if (cents == 0) return text;
  text += "." + std::to_string(cents / 10);
  if (cents % 10) text += std::to_string(cents % 10);
  return text;
}

int WholePercent(double fraction) { return static_cast<int>(std::lround(fraction * 100.0)); }

}  // namespace Pairo
