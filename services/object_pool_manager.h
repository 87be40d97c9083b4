// services/object_pool_manager.h: named pools of nodes cloned from a template node.
//
//   auto& pools = Lumo::ObjectPoolManager::Instance();
//   pools.InitPoolManager();                                   // once, at start-up
//   Lumo::NodePool* p = pools.CreatePool("Coin", coinNode, 8);
//   engine::Node* n = p->Acquire();  ...  p->Release(n);
//
// Rules:
// - The pool host node survives scene loads, and so do the pools under it, until DestroyPool or
//   DestroyAllPool. Acquired nodes that live elsewhere are not touched by either.
// - A pool keeps at most `maxCacheSize` free nodes; a release beyond that destroys the node.
// - Free nodes come back last released first.
// - Pools are kept as Ref handles: a pool whose node was destroyed by anyone counts as absent.
// - Main thread only.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/behaviour.h"
#include "engine/json.h"
#include "engine/node.h"
#include "engine/object.h"

namespace engine {
class Node;
}

namespace Lumo {

// Marks its node to survive scene loads; the parent of every pool node.
class PoolHost : public engine::Behaviour {
 public:
  void Awake() override;
};

class NodePool : public engine::Behaviour {
 public:
  // Clones `_template` under the pool's node (switched off) as the source of new nodes.
  void Init(engine::Node* _template, engine::Node* _parent, bool _instantiateInWorldSpace,
            int _maxSize);
  // A free node (last released first) or a new clone, switched on, under the given parent.
  engine::Node* Acquire();
  engine::Node* Acquire(engine::Node* _parent, bool _instantiateInWorldSpace);
  // Keeps `e` as a free node, or destroys it when the pool is full. Null, and a node that is
  // already free, are ignored.
  void Release(engine::Node* e);
  void SetParent(engine::Node* _parent, bool _instantiateInWorldSpace);
  // Destroys the pool's node with its template and free nodes.
  void Clear();

  engine::Node* templateNode() const { return template_.get(); }
  engine::Node* prefParent() const { return prefParent_.get(); }
  bool instantiateInWorldSpace() const { return instantiateInWorldSpace_; }
  int maxCacheSize() const { return maxCacheSize_; }
  int freeCount() const;

 private:
  engine::Node* Clone();

  engine::Ref<engine::Node> template_;
  engine::Ref<engine::Node> prefParent_;
  bool instantiateInWorldSpace_ = false;
  int maxCacheSize_ = 0;
  std::vector<engine::Ref<engine::Node>> pool_;
  engine::Json templateJson_;  // the template's tree, read once, cloned from
};

class IObjectPoolManager {
 public:
  virtual ~IObjectPoolManager() = default;
  virtual void InitPoolManager() = 0;
  virtual NodePool* CreatePool(std::string_view _poolName, engine::Node* _object,
                               int _maxCacheSize) = 0;
  virtual NodePool* CreatePool(std::string_view _poolName, engine::Node* _object,
                               engine::Node* _parent, bool _instantiateInWorldSpace,
                               int _maxCacheSize) = 0;
  virtual NodePool* GetPool(std::string_view _poolName) = 0;
  virtual void DestroyPool(std::string_view _poolName) = 0;
  virtual void DestroyAllPool() = 0;
};

class ObjectPoolManager : public IObjectPoolManager {
 public:
  static ObjectPoolManager& Instance();

  void InitPoolManager() override;
  NodePool* CreatePool(std::string_view _poolName, engine::Node* _object,
                       int _maxCacheSize) override;
  // An existing pool of that name gets the new parent and placement flag and is returned as it
  // is (its template and limit stay). Null, logged, before InitPoolManager.
  NodePool* CreatePool(std::string_view _poolName, engine::Node* _object, engine::Node* _parent,
                       bool _instantiateInWorldSpace, int _maxCacheSize) override;
  NodePool* GetPool(std::string_view _poolName) override;
  void DestroyPool(std::string_view _poolName) override;
  void DestroyAllPool() override;

  PoolHost* poolHost() const { return poolHost_.get(); }

 private:
  ObjectPoolManager() = default;
  std::map<std::string, engine::Ref<NodePool>, std::less<>> dict;
  engine::Ref<PoolHost> poolHost_;
};

}  // namespace Lumo
