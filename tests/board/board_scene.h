// tests/board/board_scene.h: a small game scene with real physics and a real camera, and
// catalogue templates of plain boxes, so board tests do not depend on the generated assets.
#pragma once

#include <string>
#include <vector>

#include "board/game_ctrl.h"
#include "engine/math.h"
#include "tests/board/board_assets.h"
#include "tests/support/engine_fixture.h"

namespace board_test {

class BoardSceneTest : public tessaro::test::EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  rt::EngineOptions MakeOptions() override;

  // Writes the saved level, then loads the scene (the board builds that level).
  void StartAtLevel(int level);
  GameCtrl& ctrl();
  // Lays the platform objects out flat in a grid and lets them settle, so each can be tapped.
  void LayOutAndSettle();
  // A tap where a player would see the object, as the driver queues it.
  void Tap(engine::Vec2 screen);
  void TapObject(engine::Node* obj);
  // The first platform object of that kind, or null.
  engine::Node* OnPlatform(const std::string& kind, int skip = 0);
  // Kinds on the platform in list order, each once.
  std::vector<std::string> PlatformKinds();
  std::vector<std::string> TrayNames();
  // Runs `seconds` of 1/60 s frames.
  void Run(float seconds);
  // Active merge effects in the scene.
  int EffectsShown();

  tessaro::test::TempDir assets_;
  int wins_ = 0;
  int revives_ = 0;
  std::vector<std::string> sounds_;
};

}  // namespace board_test
