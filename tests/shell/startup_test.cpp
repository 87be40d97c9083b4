#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/node.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "framework/log.h"
#include "framework/scene_controller.h"
#include "shell/culture.h"
#include "shell/game_manager.h"
#include "shell/game_ui_manager.h"
#include "shell/gi.h"
#include "shell/main_manager.h"
#include "tests/shell/shell_fixture.h"

using engine::Node;

class Startup : public tessaro::test::ShellTest {};

TEST_F(Startup, LoaderWiresTheFirstSceneAndTheGameManagerIsMadeOnce) {
  tessaro::test::LogCapture log;
  Norvane::NorvaneFrameworkLog::SetLogHelper(nullptr);
  engine().LoadFirstScene("GameLoader");

  // In the order the loader runs: the log line, the scene class with its routine host, the
  // persistent managers, the frame rate, the framework log output, then the loader removes itself.
  EXPECT_TRUE(log.Contains("[Scene] GameLoader : GameLoader"));
  auto* scene = Norvane::SceneController::Instance().CurScene();
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->SceneName(), "GameLoader");
  EXPECT_NE(scene->SceneRoutine(), nullptr);
  engine::Ref<Norvane::SceneRoutineHost> firstHost(scene->SceneRoutine());
  Node* gm = engine::FindNode("GameManager");
  ASSERT_NE(gm, nullptr);
  EXPECT_TRUE(gm->survivesSceneLoad());
  EXPECT_EQ(GameManager::Instance(), gm->GetBehaviour<GameManager>());
  EXPECT_NE(engine::FindNode("AudioManager"), nullptr);
  EXPECT_EQ(engine::Time::targetFrameRate(), 120);
  EXPECT_TRUE(Norvane::NorvaneFrameworkLog::HasLogHelper());
  engine::Ref<Node> loader(engine::FindNode("Loader"));
  EXPECT_TRUE(loader);
  Step();
  EXPECT_FALSE(loader) << "the loader removes its own node";

  // A second load of the same scene: a new scene object and routine host, the same manager.
  engine::Time::SetTargetFrameRate(30);
  Norvane::SceneController::Instance().LoadScene("GameLoader");
  Step(2);
  auto* again = Norvane::SceneController::Instance().CurScene();
  ASSERT_NE(again, nullptr);
  // The old scene object may be reallocated at the same address; its routine host is a handle.
  EXPECT_FALSE(firstHost) << "the first scene's routine host went with it";
  EXPECT_NE(again->SceneRoutine(), nullptr);
  EXPECT_EQ(engine::FindNode("GameManager"), gm);
  EXPECT_EQ(engine::Time::targetFrameRate(), 30) << "the frame rate is set on the first scene only";
  int managers = 0;
  for (Node* s : engine::SceneManager::current().roots()) managers += s->name() == "GameManager";
  EXPECT_EQ(managers, 0) << "no second GameManager in the new scene";
}

TEST_F(Startup, ASceneWithoutAClassIsReportedAndNotAttached) {
  tessaro::test::LogCapture log;
  engine().LoadFirstScene("Plain");
  EXPECT_TRUE(log.Contains("没有找到Plain类"));
  EXPECT_EQ(Norvane::SceneController::Instance().CurScene(), nullptr);
  Step(3);  // the first frames start the services of a run (the ad SDK answers a frame later)
  const int errors = log.Count(engine::LogLevel::Error);
  Step(3);  // the game manager skips a frame with no scene instead of failing
  EXPECT_EQ(log.Count(engine::LogLevel::Error), errors);
  EXPECT_TRUE(Norvane::NorvaneFrameworkLog::HasLogHelper());
}

TEST_F(Startup, GameSceneHostWritesFirstLaunchPreferencesAndOpensTheHud) {
  engine().LoadFirstScene("GameLoader");
  Step();
  Norvane::SceneController::Instance().LoadScene("GameScene");
  Step(2);
  EXPECT_EQ(engine::Prefs::GetInt("MyBest"), 1);
  EXPECT_EQ(engine::Prefs::GetString("FMouseSwitch"), "true");
  EXPECT_EQ(engine::Prefs::GetString("BGSoundSwitch"), "true");
  Node* normal = engine::FindNode("Main/Canvas/Normal");
  ASSERT_NE(normal, nullptr);
  ASSERT_EQ(normal->childCount(), 1);
  EXPECT_EQ(normal->GetChild(0)->name(), "Panel_Game");
  EXPECT_EQ(Pairo::UIManager::Instance().OpenPanelNames(), std::vector<std::string>{"Panel_Game"});

  // Later launches leave the keys as they are.
  engine::Prefs::SetInt("MyBest", 9);
  engine::Prefs::SetString("BGSoundSwitch", "false");
  Norvane::SceneController::Instance().LoadScene("GameScene");
  Step(2);
  EXPECT_EQ(engine::Prefs::GetInt("MyBest"), 9);
  EXPECT_EQ(engine::Prefs::GetString("BGSoundSwitch"), "false");
  EXPECT_EQ(engine::FindNode("Main/Canvas/Normal")->childCount(), 1)
      << "a fresh HUD for the new scene";
}

TEST_F(Startup, OneSecondRegistryFiresEverySecondOfGameTime) {
  engine().LoadFirstScene("GameScene");
  struct Counter {
    int n = 0;
    void Tick() { ++n; }
  } counter;
  Step();  // MainHost.Start initialises the registries
  MainManager::Instance().RegisterOneSecond(Callback<>(&counter, &Counter::Tick));
  Step(59, 1.0f / 60);
  EXPECT_EQ(counter.n, 0);
  Step(2, 1.0f / 60);
  EXPECT_EQ(counter.n, 1);
  Step(120, 1.0f / 60);
  EXPECT_EQ(counter.n, 3);
  EXPECT_EQ(GI::Version, "1.4.1-20210620");
}

TEST(Culture, ThaiSystemsFormatDatesWithGregorianYearsInTheEnCulture) {
  std::tm date{};
  date.tm_year = 2026 - 1900;
  date.tm_mon = 11;
  date.tm_mday = 22;
  struct Case {
    const char* lang;
    const char* culture;
  };
  const Case cases[] = {{"th_TH.UTF-8", "en"}, {"de_DE.UTF-8", "de"}, {"en_US.UTF-8", "en"}};
  const char* saved = std::getenv("LANG");
  const std::string oldLang = saved ? saved : "";
  ::unsetenv("LC_ALL");
  ::unsetenv("LC_MESSAGES");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    ::setenv("LANG", c.lang, 1);
    Culture::ApplyThaiFix();
    EXPECT_EQ(Culture::Current(), c.culture);
    EXPECT_EQ(Culture::FormatDate(date, "%Y-%m-%d %B"), "2026-12-22 December");
  }
  if (saved)
    ::setenv("LANG", oldLang.c_str(), 1);
  else
    ::unsetenv("LANG");
  Culture::ApplyThaiFix();
}
