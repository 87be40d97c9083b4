/*
 * Keeps switched-off nodes for reuse, in named pools under one host node that survives scene
 * changes. InitPoolManager must run before CreatePool, which adds a child node with a NodePool and
 * has it save the template as JSON. Acquire hands out a free node or clones that JSON, and Release
 * takes the node back or destroys it when the pool is full. References can go null when a node is
 * destroyed elsewhere, so they are checked before use.
 */
#include "services/object_pool_manager.h"

#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"

namespace Lumo {

void PoolHost::Awake() { node()->DontDestroyOnLoad(); }

// --- NodePool ----------------------------------------------------------------------------------

void NodePool::Init(engine::Node* _template, engine::Node* _parent, bool _instantiateInWorldSpace,
                    int _maxSize) {
  SetParent(_parent, _instantiateInWorldSpace);
  if (_template) {
    // Clones are built from this snapshot, so later changes to the given node do not reach them.
    templateJson_ = engine::SaveTemplate(_template);
    if (engine::Node* copy = Clone()) {
      copy->SetActive(false);
      template_ = copy;
    }
  } else {
    // The pool stays registered without a template; Acquire then returns null unless a released
    // node is free.
    engine::Log::Error("NodePool " + node()->name() + ": no template node given");
  }
  maxCacheSize_ = _maxSize;
}

engine::Node* NodePool::Clone() {
  if (templateJson_.is_null()) return nullptr;
  // Clones start switched off so they wake only when handed out.
  engine::Json tree = templateJson_;
  tree["active"] = false;
  return engine::InstantiateJson(tree, node(), "NodePool " + node()->name());
}

engine::Node* NodePool::Acquire() { return Acquire(prefParent_.get(), instantiateInWorldSpace_); }

engine::Node* NodePool::Acquire(engine::Node* _parent, bool _instantiateInWorldSpace) {
  engine::Node* e = nullptr;
  // The last node released goes out first. With A, dead, dead in the list, two null references are
  // dropped and A is returned.
  while (!e && !pool_.empty()) {  // someone else may have destroyed a free node
    e = pool_.back().get();
    pool_.pop_back();
  }
  // Nothing limits how many nodes are handed out; the maximum applies to free ones only.
  if (!e) e = Clone();
  if (!e) return nullptr;
  // Moved before it is switched on, so it wakes under its final parent.
  e->SetParent(_parent, _instantiateInWorldSpace);
  e->SetActive(true);
  return e;
}

void NodePool::Release(engine::Node* e) {
  if (!e) return;
  for (const auto& free : pool_)
    if (free == e) return;  // released twice: it must still be handed out only once
  // With a maximum of 2 and two live free nodes, a third release is destroyed; a maximum of 0
  // keeps none.
  if (freeCount() >= maxCacheSize_) {
    engine::Destroy(e);
    return;
  }
  e->SetActive(false);
  e->SetParent(node(), instantiateInWorldSpace_);
  pool_.emplace_back(e);
}

void NodePool::SetParent(engine::Node* _parent, bool _instantiateInWorldSpace) {
  prefParent_ = _parent;
  instantiateInWorldSpace_ = _instantiateInWorldSpace;
}

// Destroys the pool's own node and this behaviour with it, so the pool must not be used
// afterwards.
void NodePool::Clear() {
  engine::Log::Info("+++++++++++++");
  pool_.clear();
  engine::Destroy(node());
}

// Skips references to destroyed nodes, so they take up no room in the pool.
int NodePool::freeCount() const {
  int n = 0;
  for (auto& r : pool_)
    if (r) ++n;
  return n;
}

// --- ObjectPoolManager ------------------------------------------------------------------------

ObjectPoolManager& ObjectPoolManager::Instance() {
  static ObjectPoolManager instance;
  return instance;
}

void ObjectPoolManager::InitPoolManager() {
  engine::Node* hostNode = engine::Node::Create("PoolHost");
  poolHost_ = hostNode->AddBehaviour<PoolHost>();
  dict.clear();  // pools of an earlier host are gone with it
}

NodePool* ObjectPoolManager::CreatePool(std::string_view _poolName, engine::Node* _object,
                                        int _maxCacheSize) {
  return CreatePool(_poolName, _object, nullptr, false, _maxCacheSize);
}

NodePool* ObjectPoolManager::CreatePool(std::string_view _poolName, engine::Node* _object,
                                        engine::Node* _parent, bool _instantiateInWorldSpace,
                                        int _maxCacheSize) {
  // For a name in use only the parent settings change; the given object and maximum are ignored.
  if (NodePool* existing = GetPool(_poolName)) {
    existing->SetParent(_parent, _instantiateInWorldSpace);
    return existing;
  }
  if (!poolHost_) {
    engine::Log::Error("CreatePool " + std::string(_poolName) + ": InitPoolManager was not called");
    return nullptr;
  }
  engine::Node* poolNode = engine::Node::Create(std::string(_poolName), poolHost_->node());
  auto* pool = poolNode->AddBehaviour<NodePool>();
  pool->Init(_object, _parent, _instantiateInWorldSpace, _maxCacheSize);
  // A destroyed pool can leave its entry behind, which GetPool reports as null; assigning replaces
  // it where a plain insert would keep it.
  dict.insert_or_assign(std::string(_poolName), engine::Ref<NodePool>(pool));
  return pool;
}

NodePool* ObjectPoolManager::GetPool(std::string_view _poolName) {
  auto it = dict.find(_poolName);
  if (it == dict.end()) return nullptr;
  NodePool* pool = it->second.get();
  // A pool being destroyed may still be reachable through its reference, so it counts as missing
  // and its name can be reused.
  if (!pool || pool->IsDestroying()) return nullptr;
  return pool;
}

void ObjectPoolManager::DestroyPool(std::string_view _poolName) {
  auto it = dict.find(_poolName);
  if (it == dict.end()) return;
  if (NodePool* pool = it->second.get()) pool->Clear();
  dict.erase(it);
}

void ObjectPoolManager::DestroyAllPool() {
  // Clear does not touch dict, so the loop's iterators stay valid; the entries go afterwards.
  for (auto& [name, ref] : dict)
    if (NodePool* pool = ref.get()) pool->Clear();
  dict.clear();
}

}  // namespace Lumo
