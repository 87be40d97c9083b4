// platform/user_model.h: the silent player login: every start registers the device with the
// game server ("RegisterAPI") and keeps the player id it answers.
//
// Rules:
// - LogIn() posts at once on the persistent routine host, so the answer is not lost when the
//   loader scene gives way to the game scene; nothing is shown whatever the outcome.
// - LogInSuccess stores "uid" of the answer's "data" when it is a whole number (a JSON number or
//   numeric text) that fits 32 bits; any other value is ignored with a warning. A changed id is
//   saved at once.
// - Failures (no network, time-out, an answer without "data") change nothing; no retry.
// - Main thread only.
#pragma once

#include "services/game_utility.h"

namespace Lumo {

class UserModel {
 public:
  static UserModel& Instance();
  void LogIn();
  void LogInSuccess(const GameUtility::ResponseMap* _data);
};

}  // namespace Lumo
