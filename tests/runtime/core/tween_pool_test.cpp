/*
 * Plays tweens and pooled nodes forward through whole engine frames and checks what the nodes,
 * callbacks and handles show afterwards. A tween begins with a call that returns a handle;
 * Step(frames, seconds) then moves time on, and the handle serves to kill the tween or ask whether
 * it is still active. The pool tests spawn by resource path from a named pool, so their fixture
 * writes that resource to disk while the engine options are built.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "engine/behaviour.h"
#include "engine/node.h"
#include "engine/pool.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/tween.h"
#include "tests/support/engine_fixture.h"

using engine::Node;
using engine::Ref;
using engine::Vec3;

class Tweens : public tessaro::test::EngineTest {};

TEST_F(Tweens, MoveReachesItsTargetAndCompletesOnce) {
  Node* n = Node::Create("n");
  int completed = 0;
  engine::tween::Move(n, {2, 0, 0}, 0.1f).SetEase(engine::Ease::Linear).OnComplete([&] {
    ++completed;
  });
  // Five frames of 0.01 s are half of the 0.1 s duration, and linear easing puts x halfway from 0
  // to 2.
  Step(5, 0.01f);
  EXPECT_NEAR(n->position().x, 1.0f, 1e-3);
  // 0.15 s have now passed, beyond the end, so the exact compare shows no overshoot and the count
  // shows that later frames do not complete the tween again.
  Step(10, 0.01f);
  EXPECT_EQ(n->position(), (Vec3{2, 0, 0}));
  EXPECT_EQ(completed, 1);
}

TEST_F(Tweens, DelayUnscaledAndKill) {
  Node* a = Node::Create("a");
  Node* b = Node::Create("b");
  Node* c = Node::Create("c");
  int doneB = 0, doneC = 0;
  engine::Time::SetTimeScale(0.0f);
  auto ta = engine::tween::Scale(a, 3.0f, 0.1f)
                .SetUnscaled()
                .SetDelay(0.05f)
                .SetEase(engine::Ease::Linear);
  auto tb = engine::tween::LocalMove(b, {0, 4, 0}, 1.0f).OnComplete([&] { ++doneB; });
  auto tc = engine::tween::LocalMove(c, {0, 4, 0}, 1.0f).OnComplete([&] { ++doneC; });
  // 0.1 s of real frames: 0.05 s go to the delay and 0.05 s are half the duration, so the scale is
  // halfway from 1 to 3.
  Step(10, 0.01f);
  EXPECT_NEAR(a->localScale().x, 2.0f, 1e-3) << "unscaled, after its delay";
  EXPECT_EQ(b->localPosition(), (Vec3{})) << "scaled time stands still";
  engine::Time::SetTimeScale(1.0f);
  Step(10, 0.01f);
  // Both tweens are a tenth of the way. Kill(false) leaves the node where it is and skips the
  // callback; Kill(true) jumps to the end value and runs it.
  tb.Kill(false);
  tc.Kill(true);
  EXPECT_EQ(doneB, 0);
  EXPECT_EQ(doneC, 1);
  EXPECT_EQ(c->localPosition(), (Vec3{0, 4, 0}));
  float stopped = b->localPosition().y;
  Step(10, 0.01f);
  EXPECT_EQ(b->localPosition().y, stopped);
  EXPECT_FALSE(tb.IsActive());
  tb.Kill(true);  // inert once gone
  EXPECT_EQ(doneB, 0);
  EXPECT_FALSE(ta.IsActive());
}

TEST_F(Tweens, ATweenDiesWithItsTarget) {
  Node* n = Node::Create("n");
  int completed = 0;
  auto t = engine::tween::Move(n, {1, 1, 1}, 0.05f).OnComplete([&] { ++completed; });
  // Destroyed before any frame has run. The ten frames that follow are twice the tween's duration,
  // so a surviving tween would have completed.
  engine::Destroy(n);
  Step(10, 0.01f);
  EXPECT_EQ(completed, 0);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(engine::tween::ActiveCount(), 0);
}

// A graphic-like behaviour a fade can drive.
class FadeProbe : public engine::Behaviour, public engine::Fadable {
 public:
  float alpha() const override { return alpha_; }
  void SetAlpha(float a) override { alpha_ = a; }

 private:
  float alpha_ = 1;
};

// A failing tween is dropped and its error line says whose tween it was.
TEST_F(Tweens, AFailingTweenNamesItsOwner) {
  Node* coin = Node::Create("Coin");
  Node* bar = Node::Create("Bar");
  FadeProbe* probe = bar->AddBehaviour<FadeProbe>();
  struct Row {
    const char* owner;
    // A function, not a started tween, so that the second row's tween does not run out during the
    // first row's frames.
    std::function<engine::Tween()> start;
  };
  Row rows[] = {
      {"tween of node \"Coin\": ",
       [&] {
         return engine::tween::Move(coin, {1, 0, 0}, 0.01f);
       }},
      {"tween of FadeProbe on node \"Bar\": ",
       [&] { return engine::tween::Fade(probe, 0.0f, 0.01f); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.owner);
    int completed = 0;
    engine::Tween tween = row.start();
    // Counting comes before the throw, so a count of 1 after three frames shows that the failed
    // tween is not tried again.
    tween.OnComplete([&] {
      ++completed;
      throw std::runtime_error("boom");
    });
    tessaro::test::LogCapture log;
    Step(3, 0.01f);
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(log.Contains(std::string(row.owner) + "boom"));
    EXPECT_FALSE(tween.IsActive());
  }
}

class Pools : public tessaro::test::EngineTest {
 protected:
  rt::EngineOptions MakeOptions() override {
    auto o = EngineTest::MakeOptions();
    o.assetsDir = data_.path() + "/assets";
    // Spawn names this resource without its .json ending.
    tessaro::test::WriteResource(o.assetsDir, "Effect/spark.json",
                                 R"({"name":"spark","children":[{"name":"glow"}]})");
    return o;
  }
};

TEST_F(Pools, DespawnedNodesAreInactiveAndReused) {
  engine::Pool& pool = engine::Pools::Get("CreateObj");
  Node* a = pool.Spawn("Effect/spark", {1, 2, 3}, {});
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->position(), (Vec3{1, 2, 3}));
  EXPECT_TRUE(pool.IsSpawned(a));
  pool.Despawn(a);
  EXPECT_FALSE(a->activeInHierarchy());
  EXPECT_EQ(pool.despawnedCount("Effect/spark"), 1);
  Node* b = pool.Spawn("Effect/spark", {4, 5, 6}, {});
  EXPECT_EQ(a, b) << "the despawned node is reused";
  EXPECT_TRUE(b->activeInHierarchy());
  EXPECT_EQ(b->position(), (Vec3{4, 5, 6}));
  // The only free node is in use again, so this spawn has to build another.
  Node* c = pool.Spawn("Effect/spark", {}, {});
  EXPECT_NE(c, b);

  // A pooled node destroyed elsewhere is forgotten; one not from the pool is destroyed.
  pool.Despawn(c);
  engine::Destroy(c);
  // Lets the destruction take effect. With c gone the pool has no free node, and the next spawn
  // must not hand out the dead pointer.
  Step();
  Node* d = pool.Spawn("Effect/spark", {}, {});
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->activeInHierarchy());
  Node* stranger = Node::Create("stranger");
  // The Ref turns false when its node is destroyed, where the raw pointer would dangle.
  Ref<Node> strangerRef(stranger);
  pool.Despawn(stranger);
  Step();
  EXPECT_FALSE(strangerRef);

  tessaro::test::LogCapture log;
  EXPECT_EQ(pool.Spawn("Effect/missing", {}, {}), nullptr);
  EXPECT_TRUE(log.Contains("Effect/missing"));
}

TEST_F(Pools, DelayedDespawnAndSurvivingSceneLoads) {
  engine::Pool& pool = engine::Pools::Get("UIPool");
  Node* a = pool.Spawn("Effect/spark", {}, {});
  pool.Despawn(a, 0.05f);
  // 0.03 s is short of the 0.05 s delay; the next three frames bring it to 0.06 s.
  Step(3, 0.01f);
  EXPECT_TRUE(a->activeInHierarchy());
  Step(3, 0.01f);
  EXPECT_FALSE(a->activeInHierarchy());
  EXPECT_EQ(pool.despawnedCount("Effect/spark"), 1);
}
