/*
 * Checks the lifetime rules of the plain singleton and of the one that lives on a scene node.
 * Static counters in two small probe types record each Init and UnInit, so they outlast the
 * instances and have to be zeroed before a test counts on them.
 */
#include "shell/singleton.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/node.h"
#include "engine/scene.h"
#include "tests/support/engine_fixture.h"

namespace {

struct Counted : Singleton<Counted> {
  static inline int inits = 0, uninits = 0;
  static inline bool failNext = false;
  static inline Counted* seenInInit = nullptr;
  void Init() override {
    ++inits;
    // This nested call has to return the object being made, not start a second one.
    seenInInit = Instance();  // asking for itself while being made
    if (failNext) {
      failNext = false;
      throw std::runtime_error("init failed");
    }
  }
  void UnInit() override { ++uninits; }
};

TEST(SingletonTest, MadeOnceInitOnceAndPublishedOnlyAfterInit) {
  Counted::ReleaseInstance();
  Counted::inits = Counted::uninits = 0;
  Counted::failNext = true;
  EXPECT_THROW(Counted::Instance(), std::runtime_error);
  EXPECT_FALSE(Counted::HasInstance());

  Counted* a = Counted::Instance();
  EXPECT_EQ(Counted::seenInInit, a);
  EXPECT_EQ(Counted::Instance(), a);
  // The failed attempt counts too: one Init that threw, one that succeeded, and none for the
  // repeated call.
  EXPECT_EQ(Counted::inits, 2);
  a->Dispose();
  EXPECT_EQ(Counted::uninits, 1);
  // Dispose ran UnInit but left the same object registered; ReleaseInstance is the separate step.
  EXPECT_EQ(Counted::Instance(), a);
  Counted::ReleaseInstance();
}

struct Unique : BehaviourSingleton<Unique> {
  static inline int inits = 0, uninits = 0;
  void Init() override { ++inits; }
  void UnInit() override { ++uninits; }
};

class BehaviourSingletonTest : public tessaro::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Unique::inits = Unique::uninits = 0;
  }
};

TEST_F(BehaviourSingletonTest, SecondBehaviourGoesAndTheFirstStaysRegistered) {
  engine::Node* first = engine::Node::Create("first");
  Unique* one = first->AddBehaviour<Unique>();
  engine::Node* second = engine::Node::Create("second");
  second->AddBehaviour<Unique>();
  Step();
  EXPECT_EQ(Unique::Existing(), one);
  EXPECT_EQ(Unique::inits, 1);
  EXPECT_EQ(second->GetBehaviour<Unique>(), nullptr) << "the duplicate is removed";
  EXPECT_NE(engine::FindNode("second"), nullptr) << "its node stays";
  EXPECT_EQ(Unique::uninits, 0) << "removing a duplicate leaves the first alone";

  engine::Destroy(one);
  Step();
  EXPECT_EQ(Unique::Existing(), nullptr);
  EXPECT_EQ(Unique::uninits, 1);
  Unique* two = second->AddBehaviour<Unique>();
  // Registration and Init happen within AddBehaviour, so no frame is stepped before these checks.
  EXPECT_EQ(Unique::Existing(), two);
  EXPECT_EQ(Unique::inits, 2);
}

TEST_F(BehaviourSingletonTest, InstanceMakesANamedNodeWhenNoneIsPlaced) {
  Unique* made = Unique::Instance();
  ASSERT_NE(made, nullptr);
  // The name holds the qualified type name, so moving or renaming Unique changes it.
  EXPECT_EQ(made->node()->name(), "[(anonymous namespace)::Unique]");
  EXPECT_EQ(Unique::Instance(), made);
  EXPECT_EQ(Unique::inits, 1);
  // The quit hooks alone run UnInit and clear the registration, without Destroy or a frame.
  engine().RunQuitHooks();
  EXPECT_EQ(Unique::uninits, 1);
  EXPECT_EQ(Unique::Existing(), nullptr);
}

}  // namespace
