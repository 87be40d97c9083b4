/*
 * Exercises named node pools from creation to destruction: how clones are handed out and taken
 * back, what the free limit does, and what happens to pools and nodes when a pool goes. Tests
 * reach the pools through one shared manager, which the fixture initialises before any pool is
 * created. Destroyed nodes are observed through engine::Ref handles after a Step, since a raw
 * pointer to them could not be tested.
 */
#include <gtest/gtest.h>

#include "engine/node.h"
#include "engine/scene.h"
#include "services/object_pool_manager.h"
#include "tests/support/engine_fixture.h"

namespace {

using Lumo::NodePool;
using Lumo::ObjectPoolManager;

class ObjectPoolTest : public tessaro::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    pools().InitPoolManager();
    source = engine::Node::Create("Coin");
    // The child gives the template a tree of its own, so a clone can be checked for depth.
    engine::Node::Create("Shine", source);
  }
  ObjectPoolManager& pools() { return ObjectPoolManager::Instance(); }
  engine::Node* source = nullptr;
};

TEST_F(ObjectPoolTest, KeepsAtMostMaxFreeNodesLastReleasedFirst) {
  NodePool* pool = pools().CreatePool("coins", source, 2);
  ASSERT_NE(pool, nullptr);
  engine::Node* a = pool->Acquire();
  engine::Node* b = pool->Acquire();
  engine::Node* c = pool->Acquire();
  ASSERT_TRUE(a && b && c);
  EXPECT_TRUE(a->activeSelf());
  EXPECT_NE(a->Find("Shine"), nullptr) << "clones copy the template's tree";
  // Taken while the node is still alive; the handle turns false once the node is destroyed.
  engine::Ref<engine::Node> third = c;
  pool->Release(a);
  pool->Release(b);
  pool->Release(c);
  EXPECT_EQ(pool->freeCount(), 2);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_EQ(a->parent(), pool->node());
  Step();
  EXPECT_FALSE(third) << "the release beyond the limit destroys the node";
  // With a limit of 2, a and b were kept and c was destroyed. The free nodes come back as a stack,
  // b before a.
  EXPECT_EQ(pool->Acquire(), b);
  EXPECT_EQ(pool->Acquire(), a);
  EXPECT_EQ(pool->freeCount(), 0);
}

TEST_F(ObjectPoolTest, ANodeReleasedTwiceIsHandedOutOnce) {
  NodePool* pool = pools().CreatePool("coins", source, 4);
  engine::Node* a = pool->Acquire();
  pool->Release(a);
  pool->Release(a);
  // The second release of a node that is already free adds no entry. Two entries would let two
  // callers acquire the same node.
  EXPECT_EQ(pool->freeCount(), 1);
  engine::Node* first = pool->Acquire();
  engine::Node* second = pool->Acquire();
  EXPECT_EQ(first, a);
  EXPECT_NE(second, a) << "two holders of one node";
}

TEST_F(ObjectPoolTest, ZeroLimitDestroysEveryReleasedNode) {
  // Zero means that nothing is cached, not that the cache is unlimited.
  NodePool* pool = pools().CreatePool("none", source, 0);
  engine::Ref<engine::Node> n = pool->Acquire();
  pool->Release(n.get());
  pool->Release(nullptr);  // ignored
  Step();
  EXPECT_FALSE(n);
  EXPECT_EQ(pool->freeCount(), 0);
}

TEST_F(ObjectPoolTest, SecondCreateReturnsTheFirstPoolWithNewPlacement) {
  engine::Node* parentA = engine::Node::Create("A");
  engine::Node* parentB = engine::Node::Create("B");
  engine::Node* otherTemplate = engine::Node::Create("Gem");
  NodePool* first = pools().CreatePool("p", source, parentA, false, 3);
  // For a name already in use, the parent and the world-space flag are taken from the new call,
  // while the template (Coin, not Gem) and the limit (3, not 9) stay as first given.
  NodePool* second = pools().CreatePool("p", otherTemplate, parentB, true, 9);
  EXPECT_EQ(first, second);
  EXPECT_EQ(second->prefParent(), parentB);
  EXPECT_TRUE(second->instantiateInWorldSpace());
  EXPECT_EQ(second->maxCacheSize(), 3);
  EXPECT_EQ(second->templateNode()->name(), "Coin");
  EXPECT_EQ(second->Acquire()->parent(), parentB);
}

TEST_F(ObjectPoolTest, PoolsSitUnderTheSurvivingHost) {
  NodePool* pool = pools().CreatePool("coins", source, 2);
  EXPECT_EQ(pool->node()->parent(), pools().poolHost()->node());
  EXPECT_TRUE(pools().poolHost()->node()->survivesSceneLoad());
  EXPECT_EQ(pools().poolHost()->node()->name(), "PoolHost");
  EXPECT_FALSE(pool->templateNode()->activeSelf());
}

TEST_F(ObjectPoolTest, DestroyPoolLeavesAcquiredNodesAlone) {
  NodePool* pool = pools().CreatePool("coins", source, 4);
  // This node is still handed out when the pool is destroyed, whereas the next one is returned
  // first and so belongs to the pool's free nodes.
  engine::Ref<engine::Node> out = pool->Acquire(nullptr, false);
  engine::Ref<engine::Node> kept = pool->Acquire();
  pool->Release(kept.get());
  engine::Ref<NodePool> poolRef = pool;
  pools().DestroyPool("coins");
  pools().DestroyPool("missing");  // nothing happens
  Step();
  EXPECT_EQ(pools().GetPool("coins"), nullptr);
  EXPECT_FALSE(poolRef);
  EXPECT_FALSE(kept);
  EXPECT_TRUE(out);
}

TEST_F(ObjectPoolTest, DestroyAllPoolEmptiesTheRegistry) {
  pools().CreatePool("a", source, 1);
  pools().CreatePool("b", source, 1);
  pools().DestroyAllPool();
  EXPECT_EQ(pools().GetPool("a"), nullptr);
  EXPECT_EQ(pools().GetPool("b"), nullptr);
  // A name can be used again once its pool is gone.
  EXPECT_NE(pools().CreatePool("a", source, 1), nullptr);
}

}  // namespace
