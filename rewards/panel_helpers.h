// rewards/panel_helpers.h: small pieces the reward panels share: the button click sound, showing
// a child by index, the coupon balance in yuan, and the reward flight.
#pragma once

#include <string>

namespace engine {
class Button;
class Node;
class Text;
}  // namespace engine

namespace Pairo {

// Every button handler of the reward panels starts with this.
void PlayTouchSound();
// A one-shot sound through the board's sound hook, as the board's own sounds (tests listen there).
void PlayBoardSound(const std::string& name);

// The button or label on `n`; null when `n` is null or has none.
engine::Button* ButtonAt(engine::Node* n);
engine::Text* TextAt(engine::Node* n);

// Shows or hides child `index` of `parent`; nothing when either is missing.
void ShowChild(engine::Node* parent, int index, bool on);

// The balance in yuan cut to whole fen: 10000 coupons are 1 yuan, so one fen is 100 coupons.
int MoneyFen(int moneyQuan);
double MoneyYuan(int moneyQuan);
// Fen as yuan in the shortest decimal form: 0, 0.5, 0.53, 100.
std::string YuanText(int fen);

// A whole percentage of `fraction` (0..1), rounded to the nearest percent.
int WholePercent(double fraction);

}  // namespace Pairo
