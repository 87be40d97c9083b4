/*
 * Keeps despawned nodes for reuse, filed by template path, in pools found by name. A spawn takes a
 * node from that path's free list or, when none is left, instantiates the template, and records
 * the result as spawned. Despawn drops that record, parks the node inactive under the pool's home
 * node and files it as free. The home node also carries the behaviour that times delayed despawns.
 */
#include "engine/pool.h"

#include <map>
#include <memory>
#include <vector>

#include "engine/behaviour.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/scene.h"

namespace engine {

namespace {

// Delayed despawns need a clock owner: a small behaviour on the pool's node.
class PoolClock final : public Behaviour {};

class NodePool final : public Pool {
 public:
  explicit NodePool(std::string name) : name_(std::move(name)) {}

  const std::string& name() const override { return name_; }

  Node* Spawn(std::string_view path, Vec3 position, Quat rotation, Node* parent) override {
    return SpawnWith(
        path, parent,
        [&](Node* n, bool reused) {
          if (reused) n->SetPositionAndRotation(position, rotation);
        },
        [&](const TemplatePtr& t) { return Instantiate(t, position, rotation, parent); });
  }

  Node* Spawn(std::string_view path, Node* parent) override {
    return SpawnWith(
        path, parent, [](Node*, bool) {},
        [&](const TemplatePtr& t) { return Instantiate(t, parent); });
  }

  void Despawn(Node* n) override {
    if (!n) return;
    auto it = spawned_.find(n->slot());
    // The slot finds the entry and the pointer confirms that it is for this node. A second Despawn
    // of the same node also ends here, because the first erased its entry.
    if (it == spawned_.end() || it->second.node.get() != n) {
      Log::Warning("Pool " + name_ + ": '" + n->name() +
                   "' was not spawned here; destroyed instead");
      Destroy(n);
      return;
    }
    // Copied because erasing the entry destroys its string.
    std::string path = it->second.path;
    spawned_.erase(it);
    n->SetActive(false);
    n->SetParent(Home(), false);
    free_[path].emplace_back(n);
  }

  void Despawn(Node* n, float delay) override {
    if (!n) return;
    if (delay <= 0) return Despawn(n);
    // Captured as a Ref, so if it has emptied when the delay ends, nothing is despawned.
    Ref<Node> ref(n);
    Clock()->Invoke(
        [this, ref] {
          if (ref) Despawn(ref.get());
        },
        delay);
  }

  bool IsSpawned(const Node* n) const override {
    if (!n) return false;
    auto it = spawned_.find(n->slot());
    return it != spawned_.end() && it->second.node.get() == n;
  }

  int despawnedCount(std::string_view path) const override {
    auto it = free_.find(std::string(path));
    if (it == free_.end()) return 0;
    int count = 0;
    for (auto& r : it->second)
      if (r) ++count;
    return count;
  }

  void DespawnAll() override {
    // Collected first because Despawn erases from spawned_, which would invalidate the iterator of
    // a loop over it.
    std::vector<Node*> live;
    for (auto& [slot, s] : spawned_)
      if (s.node) live.push_back(s.node.get());
    for (Node* n : live) Despawn(n);
    // Entries whose Ref is empty were not collected above, so they are dropped here.
    std::erase_if(spawned_, [](auto& kv) { return !kv.second.node; });
  }

 private:
  struct Spawned {
    Ref<Node> node;
    std::string path;
  };

  // A despawned node when one is left (re-parented, placed, shown), else a new instance.
  template <class Place, class Make>
  Node* SpawnWith(std::string_view path, Node* parent, Place place, Make make) {
    if (Node* n = Take(path)) {
      // With no parent given, a node still under the pool's home is moved out of it. Placing comes
      // before activation, so the node is in position when it becomes active.
      if (parent || n->parent() == Home()) n->SetParent(parent, false);
      place(n, true);
      n->SetActive(true);
      return n;
    }
    TemplatePtr t = Resources::Load(path);
    if (!t) {
      Log::Error("Pool " + name_ + ": cannot spawn '" + std::string(path) + "': template missing");
      return nullptr;
    }
    Node* n = make(t);
    if (n) spawned_[n->slot()] = {Ref<Node>(n), std::string(path)};
    return n;
  }

  // Takes the most recently despawned node and records it as spawned, discarding empty Refs on the
  // way. If the list holds A, an empty Ref and B, the first call returns B; the second drops the
  // empty Ref and returns A.
  Node* Take(std::string_view path) {
    auto it = free_.find(std::string(path));
    if (it == free_.end()) return nullptr;
    auto& list = it->second;
    while (!list.empty()) {
      Ref<Node> r = list.back();
      list.pop_back();
      if (r) {
        spawned_[r->slot()] = {r, std::string(path)};
        return r.get();
      }
    }
    return nullptr;
  }

  Node* Home() {
    if (!home_) {
      Node* n = Node::Create("Pool_" + name_);
      n->DontDestroyOnLoad();
      n->AddBehaviour<PoolClock>();
      home_ = n;
    }
    return home_.get();
  }
  PoolClock* Clock() { return Home()->GetBehaviour<PoolClock>(); }

  std::string name_;
  Ref<Node> home_;
  std::map<uint32_t, Spawned> spawned_;  // by node slot
  std::map<std::string, std::vector<Ref<Node>>> free_;
};

std::map<std::string, std::unique_ptr<NodePool>, std::less<>>& AllPools() {
  static std::map<std::string, std::unique_ptr<NodePool>, std::less<>> pools;
  return pools;
}

}  // namespace

Pool& Pools::Get(std::string_view name) {
  auto& all = AllPools();
  auto it = all.find(name);
  if (it == all.end())
    it = all.emplace(std::string(name), std::make_unique<NodePool>(std::string(name))).first;
  return *it->second;
}

bool Pools::Exists(std::string_view name) { return AllPools().contains(name); }

}  // namespace engine

namespace rt {
// Destroys the pools, so a reference obtained from Pools::Get must not be used afterwards.
void ResetPools() { engine::AllPools().clear(); }
}  // namespace rt
