// tests/rewards/panel_fixture.h: the game canvas with its panel levels, the real panel templates
// of the data tree, a fixed calendar day for the ledger, and taps through the event system.
#pragma once

#include <optional>
#include <string>

#include "engine/canvas.h"
#include "engine/node.h"
#include "engine/rect_transform.h"
#include "engine/ui_graphics.h"
#include "rewards/hd_data_manager.h"
#include "runtime/core/engine.h"
#include "shell/game_ui_manager.h"
#include "shell/main_host.h"
#include "shell/main_manager.h"
#include "tests/support/engine_fixture.h"

namespace rewards_test {

// Fires the main host's update registry every frame, as the host does in the game.
class UpdateTicker : public engine::Behaviour {
 public:
  void Update() override { MainManager::Instance().InvokeUpdate(); }
};

class PanelTest : public tessaro::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    HD_DataManager::ReleaseInstance();
    HD_DataManager::SetToday([] { return 20260301; });
    BuildCanvas();
  }
  void TearDown() override {
    HD_DataManager::ReleaseInstance();
    HD_DataManager::SetToday({});
    EngineTest::TearDown();
  }
  // A later start of the game on the same data folder: the ledger is read from its file again.
  void RestartGame() {
    HD_DataManager::ReleaseInstance();
    Restart();
    HD_DataManager::SetToday([] { return 20260301; });
    BuildCanvas();
  }

  HD_JsonData& data() { return HD_DataManager::Instance()->data; }
  HD_DataManager& ledger() { return *HD_DataManager::Instance(); }

  engine::Node* Find(const std::string& path) { return normal ? normal->Find(path) : nullptr; }
  std::string TextOf(engine::Node* n) {
    auto* t = n ? n->GetBehaviour<engine::Text>() : nullptr;
    return t ? t->text() : "<no text>";
  }
  bool Shown(engine::Node* n) { return n && n->activeInHierarchy(); }
  void Tap(engine::Node* n) {
    ASSERT_NE(n, nullptr);
    engine::ui::ForceLayout();
    std::optional<engine::Vec2> c = engine::ui::ScreenCenter(*n);
    ASSERT_TRUE(c.has_value()) << n->path();
    rt::InputEvent move{rt::InputEvent::Kind::PointerMove, *c};
    rt::InputEvent down{rt::InputEvent::Kind::PointerDown, *c};
    rt::InputEvent up{rt::InputEvent::Kind::PointerUp, *c};
    engine().QueueInput(move, 0);
    engine().QueueInput(down, 0);
    engine().QueueInput(up, 1);
    Step(3);
  }

  engine::Node* normal = nullptr;

 private:
  void BuildCanvas() {
    engine::Node* canvas = engine::Node::Create("Canvas");
    canvas->EnsureRect();
    canvas->AddBehaviour<engine::Canvas>();
    auto* scaler = canvas->AddBehaviour<engine::CanvasScaler>();
    scaler->SetReferenceResolution({1080, 2340});
    scaler->SetMatchWidthOrHeight(1);
    for (const char* level : {"Normal", "Window", "Tips"}) {
      engine::Node* n = engine::Node::Create(level, canvas);
      n->EnsureRect().SetAnchors({0, 0}, {1, 1});
      n->rect()->SetSizeDelta({0, 0});
    }
    normal = canvas->Find("Normal");
    // The host only lends the canvas here: its own start (HUD and managers) stays off.
    auto* host = canvas->AddBehaviour<MainHost>();
    host->SetEnabled(false);
    host->m_tranCanvas = canvas;
    Pairo::UIManager::Instance().Com = host;
    MainManager::Instance().Init();
    canvas->AddBehaviour<UpdateTicker>();
    Step();
  }
};

}  // namespace rewards_test
