#include "board/game_ctrl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "board/board_hooks.h"
#include "board/catalogue.h"
#include "board/object_motion.h"
#include "board/pemi_data_manager.h"
#include "engine/camera.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/tween.h"
#include "rewards/hd_data_manager.h"
#include "shell/tools_manager.h"
#include "tests/board/board_scene.h"

using engine::Node;
using engine::Vec3;

namespace board_test {
namespace {

class GameCtrlTest : public BoardSceneTest {};

TEST_F(GameCtrlTest, LevelsLayOutTheirKindsThreeTimesEach) {
  StartAtLevel(0);
  struct Row {
    int level;
    int kinds;
  };
  const Row rows[] = {{0, 1}, {1, 3}, {4, 5}, {10, 8}, {11, 12}, {17, 14}, {18, 15}, {40, 15}};
  std::set<std::string> everDrawn;
  for (const Row& row : rows) {
    ctrl().gameData->currentLV = row.level;
    for (int round = 0; round < 8; ++round) {
      ctrl().LoadLv();
      std::map<std::string, int> counts;
      for (auto& r : ctrl().PingTaiProp) ++counts[r->name()];
      EXPECT_EQ(int(counts.size()), row.kinds) << "level " << row.level;
      for (auto& [kind, n] : counts) {
        EXPECT_EQ(n, 3) << kind << " on level " << row.level;
        everDrawn.insert(kind);
      }
      Step();
    }
  }
  EXPECT_FALSE(everDrawn.count("null"));
  EXPECT_FALSE(everDrawn.count(catalogue::Names()[catalogue::kLastIndex]));
  EXPECT_GT(everDrawn.size(), 40u) << "draws should range over the catalogue";
}

TEST_F(GameCtrlTest, FirstLevelIsThreeUprightCowsThatFallOntoThePlatform) {
  StartAtLevel(0);
  auto& list = ctrl().PingTaiProp;
  ASSERT_EQ(list.size(), 3u);
  const float xs[] = {-2, 0, 2};
  for (int i = 0; i < 3; ++i) {
    Node* cow = list[i].get();
    EXPECT_EQ(cow->name(), "cow");
    EXPECT_EQ(cow->parent(), ctrl().node());
    EXPECT_NEAR(cow->position().x, xs[i], 1e-4);
    EXPECT_NEAR(cow->position().z, -1, 1e-4);
    EXPECT_LT(engine::Angle(cow->rotation(), engine::Quat::Identity()), 0.5f);
    EXPECT_NEAR(cow->localScale().x, GameCtrl::kBoardScale, 1e-4);
    EXPECT_EQ(cow->layer(), engine::Layers::NameToLayer("TargetObj"));
    EXPECT_NE(cow->GetBehaviour<engine::Rigidbody>(), nullptr);
  }
  Run(1.5f);
  // Box of 0.3 scaled by 1.7 rests with its centre at half its height.
  EXPECT_NEAR(list[1]->position().y, 0.15f * GameCtrl::kBoardScale, 0.03f);
}

TEST_F(GameCtrlTest, TapTakesTheObjectUnderThePointerAndLocksTouchBriefly) {
  StartAtLevel(4);
  LayOutAndSettle();
  Node* first = ctrl().PingTaiProp[4].get();
  Node* second = ctrl().PingTaiProp[9].get();
  TapObject(first);
  ASSERT_EQ(ctrl().ChooseProp.size(), 1u);
  EXPECT_EQ(ctrl().ChooseProp[0].get(), first);
  EXPECT_FALSE(Holds(ctrl().PingTaiProp, first));
  EXPECT_FALSE(ctrl().isCanTouch);
  EXPECT_EQ(sounds_, std::vector<std::string>{"touchButton.mp3"});
  EXPECT_TRUE(first->GetBehaviour<engine::Rigidbody>()->isKinematic());
  // A tap 0.1 s after the first is ignored.
  Run(0.05f);
  TapObject(second);
  EXPECT_EQ(ctrl().ChooseProp.size(), 1u);
  Run(0.05f);  // 0.15 s after the accepted tap: still locked
  EXPECT_FALSE(ctrl().isCanTouch);
  Run(0.1f);  // past 0.22 s
  EXPECT_TRUE(ctrl().isCanTouch);
  EXPECT_LT(engine::Distance(first->position(), ctrl().TrayPlace(0)), 1e-3f);
  EXPECT_NEAR(first->localScale().x, GameCtrl::kBoardScale / GameCtrl::kTrayShrink, 1e-4);
  TapObject(second);
  ASSERT_EQ(ctrl().ChooseProp.size(), 2u);
  EXPECT_EQ(ctrl().ChooseProp[1].get(), second);
  // A tap on the empty platform takes nothing.
  Run(0.3f);
  Tap({5, 5});
  EXPECT_EQ(ctrl().ChooseProp.size(), 2u);
}

// The flight rises over everything, and neither the picture's pose nor its size jumps: not at
// the tap (the root turns upright at once) and not at the arrival (the root shrinks at once).
TEST_F(GameCtrlTest, FlightArcsOverTheBoardAndEasesIntoTheTrayPose) {
  StartAtLevel(4);
  LayOutAndSettle();
  Node* obj = ctrl().PingTaiProp[4].get();
  obj->SetRotation(engine::Quat::Euler(30, 70, 160));  // a piece lying askew
  Node* visual = obj->GetChild(0);
  ASSERT_NE(visual, nullptr);
  auto look = [&] { return obj->rotation() * visual->localRotation(); };
  auto size = [&] { return obj->localScale().x * visual->localScale().x; };
  const engine::Quat before = look();
  const float startSize = size();
  const Vec3 start = obj->position(), place = ctrl().TrayPlace(0);
  ASSERT_GT(engine::Angle(before, engine::Quat::Identity()), 100.0f);
  // The frame of the tap: the root is upright, the picture has at most begun to turn.
  using K = rt::InputEvent::Kind;
  engine::Vec3 s = engine::Camera::main()->WorldToScreenPoint(start);
  engine().QueueInput({K::PointerMove, {s.x, s.y}}, 0);
  engine().QueueInput({K::PointerDown, {s.x, s.y}}, 0);
  engine().QueueInput({K::PointerUp, {s.x, s.y}}, 1);
  Step();
  ASSERT_EQ(ctrl().ChooseProp.size(), 1u);
  EXPECT_LT(engine::Angle(obj->rotation(), engine::Quat::Identity()), 2.0f);
  EXPECT_LT(engine::Angle(look(), before), 35.0f) << "the picture snapped upright";
  float top = -1e9f, sizeStep = 0, turnStep = 0;
  for (int frame = 0; frame < 18; ++frame) {
    float was = size();
    engine::Quat wasLook = look();
    Run(1 / 60.0f);
    top = std::max(top, obj->position().y);
    sizeStep = std::max(sizeStep, std::fabs(size() - was) / startSize);
    turnStep = std::max(turnStep, engine::Angle(look(), wasLook));
  }
  EXPECT_LT(turnStep, 35.0f);
  EXPECT_GT(top, std::max(start.y, place.y) + 1.2f) << "the flight stays low through the pile";
  EXPECT_LT(sizeStep, 0.06f) << "the size jumps in one frame";
  EXPECT_LT(engine::Distance(obj->position(), place), 1e-3f);
  EXPECT_LT(engine::Angle(visual->localRotation(), TrayPose()), 0.5f);
  EXPECT_NEAR(size(), GameCtrl::kBoardScale / GameCtrl::kTrayShrink, 1e-3f);
}

TEST_F(GameCtrlTest, TripleMergesOntoTheMiddleOneAndTheTrayClosesUp) {
  StartAtLevel(4);
  LayOutAndSettle();
  auto kinds = PlatformKinds();
  const std::string a = kinds[0], b = kinds[1];
  TapObject(OnPlatform(b));
  Run(0.3f);
  TapObject(OnPlatform(a));
  Run(0.3f);
  TapObject(OnPlatform(a));
  Run(0.3f);
  EXPECT_EQ(TrayNames(), (std::vector<std::string>{b, a, a}));
  engine::Ref<Node> firstA = ctrl().ChooseProp[1], secondA = ctrl().ChooseProp[2];
  Node* thirdA = OnPlatform(a);
  engine::Ref<Node> third = thirdA;
  TapObject(thirdA);
  Run(0.2f);  // arrived: the merge has started, its sound waits for the meeting
  EXPECT_EQ(TrayNames(), std::vector<std::string>{b});
  EXPECT_EQ(std::count(sounds_.begin(), sounds_.end(), "heCheng.mp3"), 0);
  float hop = -1e9f;  // the third hops over the pair's first on its way to the middle
  for (int frame = 0; frame < 6; ++frame) {
    Run(1 / 60.0f);
    if (third) hop = std::max(hop, third->position().y);
  }
  EXPECT_GT(hop, ctrl().TrayPlace(2).y + 0.5f);
  ASSERT_TRUE(firstA && secondA && third);
  Vec3 middle = secondA->position();
  EXPECT_LT(engine::Distance(firstA->position(), middle),
            engine::Distance(ctrl().TrayPlace(1), middle));
  EXPECT_EQ(std::count(sounds_.begin(), sounds_.end(), "heCheng.mp3"), 0);
  Run(0.15f);
  EXPECT_FALSE(firstA);
  EXPECT_FALSE(secondA);
  EXPECT_FALSE(third);
  EXPECT_EQ(EffectsShown(), 1);
  EXPECT_EQ(sounds_.back(), "heCheng.mp3");  // with the burst, when the three met
  EXPECT_EQ(wins_, 0);
  // The b stays at place 0; nothing to close up from, but the tray keeps order.
  EXPECT_LT(engine::Distance(ctrl().ChooseProp[0]->position(), ctrl().TrayPlace(0)), 1e-3f);
}

TEST_F(GameCtrlTest, TrayClosesUpAfterAMergeInTheMiddle) {
  StartAtLevel(4);
  LayOutAndSettle();
  auto kinds = PlatformKinds();
  const std::string a = kinds[0], b = kinds[1];
  for (const std::string& k : {a, b, a, b, b}) {
    TapObject(OnPlatform(k));
    Run(0.3f);
  }
  Run(0.3f);
  EXPECT_EQ(TrayNames(), (std::vector<std::string>{a, a}));
  for (int i = 0; i < 2; ++i)
    EXPECT_LT(engine::Distance(ctrl().ChooseProp[i]->position(), ctrl().TrayPlace(i)), 1e-3f) << i;
}

TEST_F(GameCtrlTest, SeventhObjectLosesUnlessItCompletesATriple) {
  StartAtLevel(8);  // seven kinds
  LayOutAndSettle();
  auto kinds = PlatformKinds();
  ASSERT_EQ(kinds.size(), 7u);
  // Six in the tray, the last one making a pair's triple: no loss, four left.
  for (const std::string& k : {kinds[0], kinds[0], kinds[1], kinds[2], kinds[3], kinds[4]}) {
    TapObject(OnPlatform(k));
    Run(0.3f);
  }
  TapObject(OnPlatform(kinds[0]));
  Run(0.6f);
  EXPECT_EQ(revives_, 0);
  EXPECT_EQ(ctrl().ChooseProp.size(), 4u);
  // Three more different kinds fill the seventh place.
  for (const std::string& k : {kinds[5], kinds[6]}) {
    TapObject(OnPlatform(k));
    Run(0.3f);
  }
  EXPECT_EQ(revives_, 0);
  TapObject(OnPlatform(kinds[1]));  // the seventh: a pair, no triple
  Run(0.3f);
  EXPECT_EQ(ctrl().ChooseProp.size(), 7u);
  EXPECT_EQ(revives_, 1);
  // A full tray refuses further taps.
  TapObject(OnPlatform(kinds[2]));
  Run(0.3f);
  EXPECT_EQ(ctrl().ChooseProp.size(), 7u);
}

TEST_F(GameCtrlTest, ClearingTheBoardWinsOnce) {
  StartAtLevel(0);
  Run(1.0f);
  for (int i = 0; i < 3; ++i) {
    TapObject(ctrl().PingTaiProp[0].get());
    Run(0.3f);
  }
  Run(0.5f);
  EXPECT_TRUE(ctrl().PingTaiProp.empty());
  EXPECT_TRUE(ctrl().ChooseProp.empty());
  EXPECT_EQ(wins_, 1);
  EXPECT_TRUE(ctrl().resultShown());
  Run(1.0f);
  EXPECT_EQ(wins_, 1);
}

// Outside the game scene's host nobody opens the result panels: the board logs the result and
// goes on as after a shown panel.
TEST_F(GameCtrlTest, WithoutTheResultPanelTheBoardLogsTheWin) {
  StartAtLevel(0);
  Run(1.0f);
  BoardHooks::Get().showWin = nullptr;
  tessaro::test::LogCapture log;
  for (int i = 0; i < 3; ++i) {
    TapObject(ctrl().PingTaiProp[0].get());
    Run(0.3f);
  }
  Run(0.5f);
  EXPECT_TRUE(ctrl().resultShown());
  EXPECT_TRUE(log.Contains("the board is cleared (no result panel)"));
}

TEST_F(GameCtrlTest, WithoutTheRevivePanelTheBoardLogsTheFullTray) {
  StartAtLevel(8);  // seven kinds, one of each into the tray
  LayOutAndSettle();
  BoardHooks::Get().showRevive = nullptr;
  tessaro::test::LogCapture log;
  for (const std::string& k : PlatformKinds()) {
    TapObject(OnPlatform(k));
    Run(0.3f);
  }
  EXPECT_EQ(ctrl().ChooseProp.size(), 7u);
  EXPECT_TRUE(log.Contains("the tray is full (no revive panel)"));
}

TEST_F(GameCtrlTest, OpenPanelRaisesTheMaskThatBlocksTaps) {
  StartAtLevel(4);
  LayOutAndSettle();
  Node::Create("Panel_Revive", engine::FindNode("Canvas/Normal"));
  Run(0.6f);  // past a 30th frame
  ASSERT_TRUE(ctrl().maskCube);
  EXPECT_TRUE(ctrl().maskCube->enabled());
  TapObject(ctrl().PingTaiProp[0].get());
  EXPECT_TRUE(ctrl().ChooseProp.empty());
  engine::Destroy(engine::FindNode("Canvas/Normal/Panel_Revive"));
  Run(0.6f);
  EXPECT_FALSE(ctrl().maskCube->enabled());
  TapObject(ctrl().PingTaiProp[0].get());
  EXPECT_EQ(ctrl().ChooseProp.size(), 1u);
}

TEST_F(GameCtrlTest, ReloadDropsTheOldBoardAndItsMovesQuietly) {
  StartAtLevel(4);
  LayOutAndSettle();
  auto kinds = PlatformKinds();
  TapObject(OnPlatform(kinds[0]));
  Run(0.3f);
  TapObject(OnPlatform(kinds[0]));
  Run(0.3f);
  TapObject(OnPlatform(kinds[1]));
  Run(0.3f);
  ctrl().CheXiao();  // kinds[1] flies back to the platform
  Step();
  TapObject(OnPlatform(kinds[0]));  // a merge starts while the board is rebuilt
  Run(0.2f);
  ctrl().LoadLv();
  Run(1.0f);
  EXPECT_EQ(ctrl().PingTaiProp.size(), 15u);
  EXPECT_TRUE(ctrl().ChooseProp.empty());
  EXPECT_EQ(wins_, 0);
  // Nothing of the old board is left under the controller.
  int objects = 0;
  for (Node* c : ctrl().node()->children())
    if (c->layer() == engine::Layers::NameToLayer("TargetObj")) ++objects;
  EXPECT_EQ(objects, 15);
}

}  // namespace
}  // namespace board_test

namespace board_test {
namespace {

TEST_F(GameCtrlTest, ANewDayWhilePlayingMovesTheBonusDayOn) {
  int today = 20260310;
  HD_DataManager::SetToday([&today] { return today; });
  StartAtLevel(0);
  HD_DataManager* ledger = HD_DataManager::Instance();
  EXPECT_EQ(ledger->data.loadDayCount(), 1);
  today = 20260311;
  Run(11.0f);  // the board looks at the date every 600 frames
  EXPECT_EQ(ledger->data.loadDayCount(), 2);
}

}  // namespace
}  // namespace board_test

namespace board_test {
namespace {

// A piece that got off the board (through the floor, over a wall) is put back over the
// platform, where it can be played again.
TEST_F(GameCtrlTest, PiecesOffTheBoardArePutBackOverThePlatform) {
  StartAtLevel(0);
  Run(2.0f);
  ASSERT_EQ(ctrl().PingTaiProp.size(), 3u);
  const Vec3 lost[] = {{0, -30, 2}, {9, 0.5f, 2}, {0, 0.5f, -8}};
  for (const Vec3& where : lost) {
    SCOPED_TRACE(testing::Message() << "lost at " << where.x << "," << where.y << "," << where.z);
    Node* piece = ctrl().PingTaiProp[0].get();
    const int before = ctrl().piecesPutBack;
    piece->SetPosition(where);
    Run(3.0f);
    EXPECT_EQ(ctrl().piecesPutBack, before + 1);
    Vec3 p = piece->position();
    EXPECT_GT(p.y, -0.5f);
    EXPECT_LT(std::fabs(p.x), 4.0f);
    EXPECT_GT(p.z, -2.0f);
    EXPECT_LT(p.z, 6.5f);
  }
  LayOutAndSettle();
  EXPECT_EQ(ctrl().piecesPutBack, 3) << "pieces resting on the platform are left alone";
}

// The board camera per level (the scene's host makes the camera handle). The first level's row
// is brought nearer, so it spans more of the screen; the scattered levels keep the standard view;
// either way the tray's places keep their screen points and a tap takes the object under it.
TEST_F(GameCtrlTest, CameraFramesTheFirstLevelsRowAndTheTrayKeepsItsPlaceOnScreen) {
  struct Row {
    int level;
    bool nearer;
  };
  const Row rows[] = {{1, false}, {0, true}, {4, false}, {18, false}};
  const Vec3 standard{0, 10, 0};
  std::vector<Vec3> standardPlaces;  // the tray's places on screen at level 1
  for (const Row& row : rows) {
    Pemi_DataManager::ReleaseInstance();  // the scene reads the saved level afresh
    StartAtLevel(row.level);
    Step();
    engine::Camera* cam = engine::Camera::main();
    ASSERT_NE(cam, nullptr);
    Node* eye = cam->node();
    const Vec3 target = BoardCameraTarget(row.level);
    EXPECT_NEAR((eye->position() - target).Length(), 0, 1e-4) << "level " << row.level;
    EXPECT_EQ((target - standard).Length() > 1, row.nearer) << "level " << row.level;
    std::vector<Vec3> places;
    for (int i = 0; i < GameCtrl::kTrayPlaces; ++i)
      places.push_back(cam->WorldToScreenPoint(ctrl().tuopan->GetChild(i)->position()));
    if (standardPlaces.empty()) standardPlaces = places;
    for (int i = 0; i < GameCtrl::kTrayPlaces; ++i) {
      EXPECT_NEAR(places[i].x, standardPlaces[i].x, 0.5f) << "level " << row.level << " " << i;
      EXPECT_NEAR(places[i].y, standardPlaces[i].y, 0.5f) << "level " << row.level << " " << i;
    }
    if (row.nearer) {
      auto span = [&] {
        return cam->WorldToScreenPoint(ctrl().PingTaiProp[2]->position()).x -
               cam->WorldToScreenPoint(ctrl().PingTaiProp[0]->position()).x;
      };
      const float framed = span();
      eye->SetPosition(standard);
      const float unframed = span();
      eye->SetPosition(target);
      EXPECT_GT(framed, 1.2f * unframed) << "level " << row.level;
    }
    Run(1.0f);
    Node* taken = ctrl().PingTaiProp[1].get();
    TapObject(taken);
    EXPECT_TRUE(Holds(ctrl().ChooseProp, taken)) << "level " << row.level;
    // A camera handle made afresh (it starts on the standard target) is given the board's again.
    ToolsManager::Instance().Init();
    Run(0.5f);
    EXPECT_NEAR((eye->position() - target).Length(), 0, 1e-3) << "level " << row.level;
  }
}

}  // namespace
}  // namespace board_test
