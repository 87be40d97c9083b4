/*
 * Checks the timing of the flying reward icons and the reuse of their node through the pool.
 * Spawn() takes a node from the pool and drops it onto the source; its icons then leave one after
 * another, shrink to nothing at the target, and the node goes back to the pool. The tests step the
 * clock in small frames and look at positions, scales and pool counts at chosen moments.
 */
#include "rewards/reward_fly.h"

#include <gtest/gtest.h>

#include "engine/node.h"
#include "engine/pool.h"
#include "engine/tween.h"
#include "tests/support/engine_fixture.h"

using engine::Node;
using engine::Vec3;

namespace {

// Four icons in a row; the flight goes from the origin to (10, 0, 0).
class FlyTest : public tessaro::test::EngineTest {
 protected:
  // The template is written into the temporary folder before the options are returned, so Spawn()
  // can find it when the engine uses that folder.
  rt::EngineOptions MakeOptions() override {
    auto o = EngineTest::MakeOptions();
    o.assetsDir = assets_.path();
    tessaro::test::WriteResource(o.assetsDir, "HD_Fly.json", R"({"name":"HD_Fly",
      "components":[{"type":"HD_FlyCtrl"}],
      "children":[{"name":"a","position":[-1,0,0]},{"name":"b","position":[0,0,0]},
                  {"name":"c","position":[1,0,0]},{"name":"d","position":[2,0,0]}]})");
    return o;
  }
  HD_FlyCtrl* Spawn() {
    parent = Node::Create("Canvas");
    HD_FlyCtrl* fly = HD_FlyCtrl::Spawn(parent, kFrom, kTo);
    EXPECT_NE(fly, nullptr);
    return fly;
  }
  // Frames of 10 ms up to `seconds` after the spawn.
  void RunTo(float seconds) {
    // `seconds` is a point on a running clock and not a duration. The half-frame margin keeps
    // rounding in the summed 0.01 steps from adding an extra frame.
    while (elapsed_ + 0.005f < seconds) {
      Step(1, 0.01f);
      elapsed_ += 0.01f;
    }
  }
  // An icon reaches scale zero only when its flight is complete, so this is false both while it
  // waits and while it flies.
  bool Landed(Node* icon) { return icon->localScale() == Vec3{0, 0, 0}; }
  static constexpr Vec3 kFrom{0, 0, 0}, kTo{10, 0, 0};
  tessaro::test::TempDir assets_;
  Node* parent = nullptr;
  float elapsed_ = 0;
};

TEST_F(FlyTest, IconsDropThenFlyOneByOneAndTheNodeGoesBackToThePool) {
  HD_FlyCtrl* fly = Spawn();
  Node* n = fly->node();
  EXPECT_EQ(n->position(), (Vec3{0, 2, 0})) << "starts two units above the source";
  RunTo(0.31f);
  EXPECT_LT(engine::Distance(n->position(), kFrom), 1e-4);

  Node* last = n->GetChild(3);
  // The first icon lands at 0.3 + 0.5 = 0.8 s, well before this moment, and the last only at 1.25
  // s.
  RunTo(1.2f);
  EXPECT_TRUE(Landed(n->GetChild(0)));
  EXPECT_FALSE(Landed(last));
  RunTo(1.3f);  // the last icon lands 0.3 + 3 * 0.15 + 0.5 = 1.25 s after the spawn
  EXPECT_TRUE(Landed(last));
  EXPECT_LT(engine::Distance(last->position(), kTo), 1e-3);
  EXPECT_TRUE(n->activeSelf());

  RunTo(2.02f);
  EXPECT_FALSE(n->activeSelf());
  EXPECT_EQ(engine::Pools::Get("UIPool").despawnedCount("HD_Fly"), 1);

  // Spawned again: the same node, icons back at rest and full size.
  HD_FlyCtrl* again = HD_FlyCtrl::Spawn(parent, kFrom, kTo);
  ASSERT_EQ(again, fly);
  EXPECT_EQ(last->localPosition(), (Vec3{2, 0, 0}));
  EXPECT_EQ(last->localScale(), (Vec3{1, 1, 1}));
}

TEST_F(FlyTest, RecyclingMidFlightStopsTheIconsStillWaiting) {
  HD_FlyCtrl* fly = Spawn();
  Node* n = fly->node();
  RunTo(0.5f);  // the first two icons are on their way, the others wait
  fly->Recycle();
  // KillAll() returns how many tweens it stopped, so 0 means that Recycle() had already removed
  // them.
  EXPECT_EQ(engine::tween::KillAll(n), 0) << "no tween left on the node";
  for (int i = 0; i < n->childCount(); ++i) EXPECT_EQ(engine::tween::KillAll(n->GetChild(i)), 0);
  const Vec3 waiting = n->GetChild(3)->localPosition();
  // Well past the time an undisturbed flight returns its node, so a leftover timer would have
  // recycled it a second time.
  RunTo(2.5f);
  EXPECT_EQ(n->GetChild(3)->localPosition(), waiting);
  EXPECT_FALSE(Landed(n->GetChild(3)));
  EXPECT_EQ(engine::Pools::Get("UIPool").despawnedCount("HD_Fly"), 1) << "recycled once";
}

TEST_F(FlyTest, TwoClaimsFlyIndependently) {
  HD_FlyCtrl* first = Spawn();
  RunTo(0.5f);
  HD_FlyCtrl* second = HD_FlyCtrl::Spawn(parent, {0, 0, 5}, {10, 0, 5});
  ASSERT_NE(second, first);
  // The second flight began 0.5 s later, so at this moment only the first is over; the second ends
  // by 2.52 s.
  RunTo(2.02f);
  EXPECT_FALSE(first->node()->activeSelf());
  EXPECT_TRUE(second->node()->activeSelf());
  EXPECT_TRUE(Landed(second->node()->GetChild(0)));
  RunTo(2.6f);
  EXPECT_FALSE(second->node()->activeSelf());
}

}  // namespace
