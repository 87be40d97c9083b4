#include <gtest/gtest.h>

#include "board/game_ctrl.h"
#include "board/high_light_obj.h"
#include "engine/node.h"
#include "rewards/hd_data_manager.h"
#include "tests/board/board_scene.h"

using engine::Node;

namespace board_test {
namespace {

class PropsTest : public BoardSceneTest {
 protected:
  void StartLaidOut(int level) {
    StartAtLevel(level);
    LayOutAndSettle();
    kinds = PlatformKinds();
  }
  void Take(const std::string& kind) {
    TapObject(OnPlatform(kind));
    Run(0.3f);
  }
  int Progress(int task) { return HD_DataManager::Instance()->data.taskSld[task]; }
  bool Lit(Node* obj) {
    auto* h = obj->GetChild(0)->GetBehaviour<HighLightObj>();
    return h && h->lit();
  }
  std::vector<std::string> kinds;
};

TEST_F(PropsTest, UndoReturnsTheLatestArrivalAndCountsEvenWhenEmpty) {
  StartLaidOut(4);
  ctrl().CheXiao();
  EXPECT_EQ(Progress(2), 1);
  EXPECT_EQ(Progress(6), 1);
  EXPECT_EQ(ctrl().PingTaiProp.size(), 15u);

  Node* first = OnPlatform(kinds[0]);
  Node* second = OnPlatform(kinds[1]);
  Take(kinds[0]);
  Take(kinds[1]);
  ctrl().CheXiao();
  EXPECT_EQ(TrayNames(), std::vector<std::string>{kinds[0]});
  Run(0.25f);
  EXPECT_EQ(ctrl().PingTaiProp.back().get(), second);
  EXPECT_NEAR(second->localScale().x, GameCtrl::kBoardScale, 1e-4);
  // The visual part gave its tray pose and size back to the root.
  EXPECT_LT(engine::Angle(second->GetChild(0)->localRotation(), engine::Quat::Identity()), 0.5f);
  EXPECT_NEAR(second->GetChild(0)->localScale().x, 1, 1e-4);
  EXPECT_FALSE(second->GetBehaviour<engine::Rigidbody>()->isKinematic());
  ctrl().CheXiao();
  Run(0.25f);
  EXPECT_EQ(ctrl().PingTaiProp.back().get(), first);
  EXPECT_TRUE(ctrl().ChooseProp.empty());
  EXPECT_EQ(Progress(6), 3);
  // Back on the board, it falls and can be taken again.
  Run(1.5f);
  TapObject(first);
  EXPECT_EQ(ctrl().ChooseProp.size(), 1u);
}

TEST_F(PropsTest, UndoBeforeArrivalRestoresTheBoardSize) {
  StartLaidOut(4);
  Node* obj = OnPlatform(kinds[0]);
  TapObject(obj);  // still flying
  ctrl().CheXiao();
  Run(0.5f);
  EXPECT_TRUE(ctrl().ChooseProp.empty());
  EXPECT_TRUE(Holds(ctrl().PingTaiProp, obj));
  EXPECT_NEAR(obj->localScale().x, GameCtrl::kBoardScale, 1e-4);
}

TEST_F(PropsTest, HintPrefersAPairThenTheFirstTrayKind) {
  struct Row {
    const char* name;
    std::vector<int> tray;  // kinds by index
    int wanted;             // kind index, -1: the first platform object
  };
  const Row rows[] = {{"empty tray", {}, -1},
                      {"pair wins over the first", {0, 1, 0}, 0},
                      {"no pair: the first", {1, 0}, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    StartLaidOut(4);
    for (int k : row.tray) Take(kinds[k]);
    ctrl().Tip();
    Node* expected = row.wanted < 0 ? ctrl().PingTaiProp[0].get() : OnPlatform(kinds[row.wanted]);
    for (auto& r : ctrl().PingTaiProp) EXPECT_EQ(Lit(r.get()), r.get() == expected) << r->name();
    EXPECT_EQ(Progress(0), 1);
    TearDown();
    SetUp();
  }
}

TEST_F(PropsTest, HintLightsTenSecondsAndAPickPutsItOut) {
  StartLaidOut(4);
  Node* target = ctrl().PingTaiProp[0].get();
  ctrl().Tip();
  EXPECT_TRUE(Lit(target));
  Run(5.0f);
  ctrl().Tip();  // a second stop is scheduled; the first one still ends it
  Run(5.1f);
  EXPECT_FALSE(Lit(target));
  EXPECT_EQ(Progress(4), 2);
  ctrl().Tip();
  TapObject(target);
  EXPECT_FALSE(Lit(target));
}

TEST_F(PropsTest, RemoveClearsTheTrayKindsEverywhere) {
  StartLaidOut(4);
  Take(kinds[0]);
  Take(kinds[0]);
  Take(kinds[1]);
  const int effectsBefore = EffectsShown();
  ctrl().Skill();
  Step();
  EXPECT_EQ(EffectsShown() - effectsBefore, 6);
  EXPECT_TRUE(ctrl().ChooseProp.empty());
  EXPECT_EQ(ctrl().PingTaiProp.size(), 9u);
  EXPECT_EQ(OnPlatform(kinds[0]), nullptr);
  EXPECT_EQ(OnPlatform(kinds[1]), nullptr);
  EXPECT_EQ(Progress(3), 1);
  EXPECT_EQ(Progress(7), 1);
  EXPECT_EQ(wins_, 0);
  // With an empty tray it destroys nothing and does not win.
  ctrl().Skill();
  Step();
  EXPECT_EQ(ctrl().PingTaiProp.size(), 9u);
  EXPECT_EQ(wins_, 0);
}

TEST_F(PropsTest, RemoveThatEmptiesThePlatformWinsOnceEvenWithAMergeRunning) {
  StartAtLevel(0);
  Run(1.0f);
  for (int i = 0; i < 3; ++i) {
    TapObject(ctrl().PingTaiProp[0].get());
    Run(i < 2 ? 0.3f : 0.2f);
  }
  // The triple is merging; the platform and tray are empty.
  ctrl().Skill();
  EXPECT_EQ(wins_, 1);
  Run(1.0f);
  EXPECT_EQ(wins_, 1);
}

TEST_F(PropsTest, RemoveSettlesAnUndoFlightFirst) {
  StartLaidOut(4);
  Take(kinds[0]);
  Take(kinds[1]);
  ctrl().CheXiao();  // kinds[1] is in the air, back to the platform
  ctrl().Skill();    // removes every kinds[0]; the flying kinds[1] is back on the board
  Step();
  EXPECT_EQ(ctrl().PingTaiProp.size(), 12u);
  EXPECT_NE(OnPlatform(kinds[1], 2), nullptr);
}

}  // namespace
}  // namespace board_test
