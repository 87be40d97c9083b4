/*
 * Checks two scene object containers side by side, then an object pool and a read-only map view.
 * The harness fills either container with numbered items and walks it, changing the membership in
 * mid-walk when asked. One table of cases drives both and shows where they differ: the index
 * container walks in slot order and reuses freed slots, while the link container walks in
 * insertion order.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/scene_containers.h"
#include "framework/utility_containers.h"
#include "recording_log.h"

namespace {

using Norvane::ChainContainer;
using Norvane::SceneObject;
using Norvane::UpdateContainer;

struct Item : SceneObject {
  explicit Item(int itemId) : id(itemId) {}
  int id;
};

// Keeps a strong reference to each item it made, removed ones included, so an id stays a valid
// index into items and the raw pointer given to Remove still points to a live object.
template <class Container>
struct Harness {
  Container c;
  std::vector<std::shared_ptr<Item>> items;

  // The id is the number of items made so far: after 0 to 4 the next is 5, even when some were
  // removed.
  void Add() {
    items.push_back(std::make_shared<Item>(static_cast<int>(items.size())));
    c.Add(items.back());
  }
  void Remove(int id) { c.Remove(items[static_cast<size_t>(id)].get()); }
  // Walks once; at member `at` runs `ops` (an id removes that member, -1 adds a new one).
  std::vector<int> Walk(int at = -2, const std::vector<int>& ops = {}) {
    std::vector<int> seen;
    auto e = c.GetEnumerator();
    while (e.MoveNext()) {
      // Read before the changes, which may remove this very member.
      int id = static_cast<Item&>(*e.Current()).id;
      seen.push_back(id);
      // The default of -2 matches no id, so a plain Walk changes nothing.
      if (id == at)
        for (int op : ops) op < 0 ? Add() : Remove(op);
    }
    return seen;
  }
};

struct WalkCase {
  const char* name;
  int at;
  std::vector<int> ops;
  std::vector<int> indexSeen, indexAfter;  // index container: slot order
  std::vector<int> linkSeen, linkAfter;    // link container: insertion order
};

TEST(Containers, ChangesDuringAWalk) {
  const std::vector<int> all = {0, 1, 2, 3, 4};
  // In "remove the next two then add" slots 2 and 3 are freed in that order, so item 5 takes slot
  // 3 and is met before 4. In "remove the last from itself then add" it takes slot 4, where the
  // walk already stands, so the index walk misses it; the link walk finds it at the tail.
  const WalkCase cases[] = {
      {"remove self", 1, {1}, all, {0, 2, 3, 4}, all, {0, 2, 3, 4}},
      {"remove next", 1, {2}, {0, 1, 3, 4}, {0, 1, 3, 4}, {0, 1, 3, 4}, {0, 1, 3, 4}},
      {"remove self then next", 1, {1, 2}, {0, 1, 3, 4}, {0, 3, 4}, {0, 1, 3, 4}, {0, 3, 4}},
      {"remove a visited member", 2, {0}, all, {1, 2, 3, 4}, all, {1, 2, 3, 4}},
      {"add",
       1,
       {-1},
       {0, 1, 2, 3, 4, 5},
       {0, 1, 2, 3, 4, 5},
       {0, 1, 2, 3, 4, 5},
       {0, 1, 2, 3, 4, 5}},
      // The new member takes the freed slot 3, above the walk.
      {"remove ahead then add",
       1,
       {3, -1},
       {0, 1, 2, 5, 4},
       {0, 1, 2, 5, 4},
       {0, 1, 2, 4, 5},
       {0, 1, 2, 4, 5}},
      // The new member takes the freed slot 0, behind the walk.
      {"remove behind then add",
       2,
       {0, -1},
       all,
       {5, 1, 2, 3, 4},
       {0, 1, 2, 3, 4, 5},
       {1, 2, 3, 4, 5}},
      {"remove all others", 0, {1, 2, 3, 4}, {0}, {0}, {0}, {0}},
      {"remove the last from itself then add",
       4,
       {4, -1},
       all,
       {0, 1, 2, 3, 5},
       {0, 1, 2, 3, 4, 5},
       {0, 1, 2, 3, 5}},
      {"remove the next two then add",
       1,
       {2, 3, -1},
       {0, 1, 5, 4},
       {0, 1, 5, 4},
       {0, 1, 4, 5},
       {0, 1, 4, 5}},
  };
  for (const WalkCase& wc : cases) {
    // Fresh containers for each case, so that ids 0 to 4 sit in slots 0 to 4 at the start.
    Harness<UpdateContainer> index;
    Harness<ChainContainer> link;
    for (int i = 0; i < 5; ++i) {
      index.Add();
      link.Add();
    }
    EXPECT_EQ(index.Walk(wc.at, wc.ops), wc.indexSeen) << "index: " << wc.name;
    EXPECT_EQ(index.Walk(), wc.indexAfter) << "index after: " << wc.name;
    EXPECT_EQ(link.Walk(wc.at, wc.ops), wc.linkSeen) << "link: " << wc.name;
    EXPECT_EQ(link.Walk(), wc.linkAfter) << "link after: " << wc.name;
    EXPECT_EQ(static_cast<size_t>(index.c.Count()), wc.indexAfter.size()) << wc.name;
    EXPECT_EQ(link.c.Count(), wc.linkAfter.size()) << wc.name;
  }
}

TEST(IndexContainer, HandsOutSlotsInOrderAndReusesTheLastFreedFirst) {
  Harness<UpdateContainer> h;
  for (int i = 0; i < 10; ++i) h.Add();
  h.Remove(5);
  h.Remove(9);
  h.Add();  // 10 -> slot 9
  h.Add();  // 11 -> slot 5
  // All ten slots are taken again, so a position in this list is a slot number.
  EXPECT_EQ(h.Walk(), (std::vector<int>{0, 1, 2, 3, 4, 11, 6, 7, 8, 10}));
}

TEST(IndexContainer, GrowsByDoublingAndSaysSo) {
  fwtest::LogScope log;
  Harness<UpdateContainer> h;
  // The first 64 adds fit without a message; the 65th doubles the capacity and lands in slot 64,
  // the first new one.
  for (int i = 0; i < 64; ++i) h.Add();
  EXPECT_TRUE(log->lines.empty());
  h.Add();
  EXPECT_EQ(log->Count("UpdateContainer Expand, Now Capacity : 128"), 1);
  EXPECT_EQ(h.c.Capacity(), 128);
  int lastSlot = -1;
  auto e = h.c.GetEnumerator();
  while (e.MoveNext())
    if (static_cast<Item&>(*e.Current()).id == 64) lastSlot = e.Slot();
  EXPECT_EQ(lastSlot, 64);
}

TEST(IndexContainer, DoubleAndForeignRemovalsChangeNothing) {
  UpdateContainer a, b;
  auto x = std::make_shared<Item>(0);
  auto y = std::make_shared<Item>(1);
  a.Add(x);
  b.Add(y);  // y holds slot 0 of b, the same number x holds in a
  // A removal that went by the slot number alone would throw out y here.
  b.Remove(x.get());
  EXPECT_EQ(b.Count(), 1);
  EXPECT_EQ(a.Count(), 1);
  a.Remove(x.get());
  a.Remove(x.get());
  EXPECT_EQ(a.Count(), 0);
  EXPECT_FALSE(x->IsStarted());  // its slot was reset
  // Slot 0 went back once only: two adds take two different slots.
  auto p = std::make_shared<Item>(2);
  auto q = std::make_shared<Item>(3);
  a.Add(p);
  a.Add(q);
  std::vector<int> seen;
  a.ForEach([&](SceneObject& o) { seen.push_back(static_cast<Item&>(o).id); });
  EXPECT_EQ(seen, (std::vector<int>{2, 3}));
}

TEST(LinkContainer, RemovingEmptiesAndIgnoresStrangers) {
  ChainContainer a, b;
  auto x = std::make_shared<Item>(0);
  auto y = std::make_shared<Item>(1);
  a.Add(x);
  b.Remove(x.get());  // linked in a, not in b
  b.Remove(y.get());  // linked nowhere
  EXPECT_EQ(a.First(), x.get());
  a.Remove(x.get());
  a.Remove(x.get());
  EXPECT_TRUE(a.Empty());
  EXPECT_EQ(a.First(), nullptr);
  EXPECT_EQ(a.Last(), nullptr);
  // An emptied chain has to take a new member as both its first and its last.
  a.Add(y);
  EXPECT_EQ(a.First(), y.get());
  EXPECT_EQ(a.Last(), y.get());
}

TEST(LinkContainer, NestedWalksKeepRemovedNodesUntilTheOuterEnds) {
  Harness<ChainContainer> h;
  for (int i = 0; i < 4; ++i) h.Add();
  std::vector<int> outer, inner;
  auto e = h.c.GetEnumerator();
  while (e.MoveNext()) {
    int id = static_cast<Item&>(*e.Current()).id;
    outer.push_back(id);
    // The inner walk removes 1 and 2 and ends while the outer one still stands on 0. The outer
    // walk then has to go on straight to 3.
    if (id == 0) inner = h.Walk(1, {1, 2});
  }
  EXPECT_EQ(inner, (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(outer, (std::vector<int>{0, 3}));
  EXPECT_EQ(h.Walk(), (std::vector<int>{0, 3}));
}

TEST(LinkContainer, MembersOutliveTheirContainer) {
  auto x = std::make_shared<Item>(0);
  {
    ChainContainer gone;
    gone.Add(x);
  }
  ChainContainer next;
  next.Remove(x.get());  // must not touch the freed node
  next.Add(x);
  EXPECT_EQ(next.First(), x.get());
}

struct Pooled {
  // Static, so the count can be read after the disposed object is gone.
  static inline int disposed = 0;
  void Dispose() { ++disposed; }
};

TEST(OtherObjectPool, KeepsUpToItsLimitAndDisposesTheRest) {
  Norvane::OtherObjectPool<Pooled> pool(2);
  auto a = pool.Acquire();
  auto b = pool.Acquire();
  auto c = pool.Acquire();
  Pooled* first = a.get();
  pool.Release(std::move(a));
  pool.Release(std::move(b));
  EXPECT_EQ(Pooled::disposed, 0);
  pool.Release(std::move(c));
  EXPECT_EQ(Pooled::disposed, 1);
  EXPECT_EQ(pool.IdleCount(), 2u);
  // b was released last and comes out first, which leaves a for the next Acquire.
  pool.Acquire();
  EXPECT_EQ(pool.Acquire().get(), first);  // idle objects come back last-in-first-out
}

TEST(ReadOnlyDictionary, ReadsThroughAndRefusesChanges) {
  std::map<std::string, int> m{{"a", 1}, {"b", 2}};
  Norvane::ReadOnlyDictionary<std::map<std::string, int>> d(m);
  int v = 0;
  EXPECT_TRUE(d.TryGetValue("b", v));
  EXPECT_EQ(v, 2);
  EXPECT_FALSE(d.ContainsKey("c"));
  // Contains compares the value as well as the key, so the key a with 2 is not found.
  EXPECT_TRUE(d.Contains({"a", 1}));
  EXPECT_FALSE(d.Contains({"a", 2}));
  m["c"] = 3;  // a view, not a copy
  EXPECT_EQ(d.Count(), 3u);
  EXPECT_EQ(d.Keys(), (std::vector<std::string>{"a", "b", "c"}));
  // A try block rather than EXPECT_THROW, because the message is checked too.
  try {
    d.Add("d", 4);
    FAIL();
  } catch (const Norvane::NotSupportedError& e) {
    EXPECT_STREQ(e.what(), "This dictionary is read-only");
  }
  EXPECT_THROW(d.Remove("a"), Norvane::NotSupportedError);
  EXPECT_THROW(d.Clear(), Norvane::NotSupportedError);
  EXPECT_EQ(m.size(), 3u);
}

}  // namespace
