/*
 * Runs the loading screen made from its framework template and follows its progress, fill bar and
 * label until "GameScene" loads. Progress is random, so the checks compare step sizes and total
 * time with ranges instead of exact values. Scene loads are seen through a listener that captures
 * test locals by reference and so has to be removed before the test returns. The start hook is
 * shared by the panel class, which is why the fixture clears it after a test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/ui_graphics.h"
#include "tests/ui/data_tree_fixture.h"
#include "ui/loading_panels.h"

namespace {

class LoadingScreenTest : public tessaro::test::DataTreeTest {
 protected:
  void TearDown() override {
    Lumo::LoadingPanel::SetStartHook(nullptr);
    DataTreeTest::TearDown();
  }
  // Needs the main canvas to exist as the parent. A template that cannot be loaded gives null,
  // which the caller can assert on.
  engine::Node* MakeScreen() {
    engine::TemplatePtr t = engine::Resources::Load("FrameworkPrefabs/LoadingScreen");
    return t ? engine::Instantiate(t, ui().MainCanvas()->node()) : nullptr;
  }
};

// Random steps within their ranges, four to six of them, and the switch to "GameScene"
// between 1.2 s and 4.7 s after the first frame, for several seeds.
TEST_F(LoadingScreenTest, FillsInRandomStepsThenSwitchesScene) {
  for (uint64_t seed : {1ull, 7ull, 42ull, 1234ull, 99999ull}) {
    SCOPED_TRACE(seed);
    engine::Random::InitState(seed);
    engine::Node* screen = MakeScreen();
    ASSERT_NE(screen, nullptr);
    auto* panel = screen->GetBehaviour<Lumo::LoadingPanel>();
    auto* bar = screen->Find("bar/fill")->GetBehaviour<engine::UiImage>();
    auto* label = screen->Find("bar/txtLoad")->GetBehaviour<engine::Text>();
    ASSERT_TRUE(panel && bar && label);
    EXPECT_EQ(bar->fillAmount(), 0.0f);

    bool switched = false;
    int listener = engine::SceneManager::AddLoadedListener(
        [&](const std::string& name) { switched = switched || name == "GameScene"; });
    std::vector<float> progress{0};
    const float dt = 1.0f / 60;
    int frames = 0;
    // 400 frames at 1/60 s are about 6.7 s, well past the latest permitted switch, so a screen
    // that never switches ends the loop and fails the check after it.
    while (!switched && frames < 400) {
      Step(1, dt);
      ++frames;
      // The switch takes the screen away with its scene, so panel, bar and label must not be read
      // after it.
      if (switched) break;
      if (panel->progress() != progress.back()) progress.push_back(panel->progress());
      // The conversion to int cuts the percentage instead of rounding it: a fill of 0.259 shows as
      // 25%. The extra frame that follows has zero length, so it is not counted in frames.
      std::string shown = std::to_string(int(bar->fillAmount() * 100)) + "%";
      Step(1, 0);  // the label follows the fill in the next Update
      if (!switched) {
        EXPECT_EQ(label->text(), shown);
      }
    }
    engine::SceneManager::RemoveListener(listener);
    float seconds = frames * dt;
    EXPECT_TRUE(switched);
    EXPECT_GE(seconds, 1.2f);
    EXPECT_LE(seconds, 4.7f + 2 * dt);

    ASSERT_GE(progress.size(), 5u);  // 0, then four to six steps
    EXPECT_LE(progress.size(), 7u);
    EXPECT_EQ(progress.back(), 1.0f);
    float first = progress[1];
    EXPECT_GE(first, 0.1f);
    EXPECT_LE(first, 0.2f);
    // Leaves out the first step, which has its own range, and the last, which takes whatever
    // remains to 1. For example, 0.1 and four steps of 0.2 reach 0.9, and a sixth step closes the
    // gap.
    for (size_t i = 2; i + 1 < progress.size(); ++i) {
      float step = progress[i] - progress[i - 1];
      EXPECT_GE(step, 0.2f - 1e-5f) << i;
      EXPECT_LE(step, 0.3f + 1e-5f) << i;
    }
    // The next run needs a canvas again: the switch took the old one away.
    engine::Node* canvas = engine::Node::Create("Canvas");
    canvas->AddBehaviour<Lumo::CanvasManager>();
    ui().InitCanvas();
    AttachFreshScene();
  }
}

TEST_F(LoadingScreenTest, StartHookRunsBeforeTheFirstFrame) {
  int calls = 0;
  Lumo::LoadingPanel::SetStartHook([&] { ++calls; });
  MakeScreen();
  EXPECT_EQ(calls, 0);
  Step();
  EXPECT_EQ(calls, 1);
  Step(10);
  EXPECT_EQ(calls, 1);
}

TEST_F(LoadingScreenTest, DestroyedScreenSwitchesNothing) {
  engine::Node* screen = MakeScreen();
  bool switched = false;
  // Accepts a scene of whatever name, so an unexpected load after the destroy fails the test as
  // well.
  int listener =
      engine::SceneManager::AddLoadedListener([&](const std::string&) { switched = true; });
  Step(30);
  engine::Destroy(screen);
  Step(400);
  engine::SceneManager::RemoveListener(listener);
  EXPECT_FALSE(switched);
}

}  // namespace
