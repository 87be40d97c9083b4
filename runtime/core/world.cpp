/*
 * Runs the life cycle of nodes and behaviours. Attaching or activating a node leads to Awake and
 * OnEnable, which puts the behaviour on the update list and queues its Start; RunStarts must then
 * run before it receives updates. Destroy only queues, and FlushDestroys later runs OnDisable and
 * OnDestroy and frees the memory. Hooks can re-enter this class, so flags are set before a hook is
 * called and checked again after it. Removals from the update and delayed-call lists leave marks
 * that Compact clears, which must happen outside the walks over those lists.
 */
#include "runtime/core/world.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/log.h"
#include "engine/rect_transform.h"
#include "engine/time.h"

namespace engine {

World& World::Get() {
  static World world;
  return world;
}

// ---------------------------------------------------------------- errors

void World::ReportException(std::string_view where) {
  std::string what = "unknown exception";
  try {
    // Rethrows the exception being handled to learn its type, so this must be called from inside a
    // catch block; with none active the program terminates. Anything not derived from
    // std::exception keeps the default text.
    throw;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  Log::Error(std::string(where) + ": " + what);
}

void World::ReportException(const Behaviour* b, const char* hook) {
  std::string where = b ? b->typeName() : std::string("engine");
  where += '.';
  where += hook;
  ReportException(where);
}

void World::CallHook(Behaviour* b, const char* hook, const std::function<void()>& fn) {
  Call(b, hook, fn);
}

// ---------------------------------------------------------------- nodes

Node* World::NewNode(std::string name) { return new Node(std::move(name)); }

void World::AddRoot(Node* n) {
  engine::BumpLayoutVersion();  // the order of the roots orders their canvases
  // The flag alone picks the list. Survivors have no scene, and IsAttached relies on the flag to
  // count them as attached.
  if (n->survivesLoad_) {
    n->scene_ = nullptr;
    survivors_.push_back(n);
  } else {
    n->scene_ = &scene_;
    scene_.roots_.push_back(n);
  }
}

void World::RemoveRoot(Node* n) {
  auto drop = [n](std::vector<Node*>& v) {
    auto it = std::find(v.begin(), v.end(), n);
    if (it != v.end()) v.erase(it);
  };
  drop(scene_.roots_);
  drop(survivors_);
}

// Only roots are listed, so a child is detached first, keeping its other state. The node leaves
// its old list before the flag changes, because AddRoot then files it by the new flag.
void World::MakeSurvivor(Node* n) {
  if (n->parent_) n->SetParent(nullptr, true);
  if (n->survivesLoad_) return;
  RemoveRoot(n);
  n->survivesLoad_ = true;
  AddRoot(n);
}

// A tree that hangs neither from the scene nor from a survivor is detached, and its nodes stay
// inactive whatever their own flag says.
static bool IsAttached(const Node* n) {
  while (n->parent()) n = n->parent();
  return n->scene() != nullptr || n->survivesSceneLoad();
}

void World::ActivateTree(Node* n) { RefreshActivity(n); }

void World::RefreshActivity(Node* n) {
  bool parentActive = n->parent_ ? n->parent_->activeInHierarchy_ : IsAttached(n);
  Activate(n, parentActive);
}

void World::Activate(Node* n, bool parentActive) {
  bool should = n->activeSelf_ && parentActive;
  // No change here means none below, so the subtree is skipped. This also ends repeated calls made
  // from hooks.
  if (should == n->activeInHierarchy_) return;
  n->activeInHierarchy_ = should;
  if (n->rect_) engine::BumpLayoutVersion();  // shown or hidden
  // Hooks may add behaviours and reallocate the node's list, so a copy is walked.
  std::vector<Behaviour*> behaviours;
  behaviours.reserve(n->behaviours_.size());
  for (auto& b : n->behaviours_) behaviours.push_back(b.get());
  for (Behaviour* b : behaviours) {
    if (b->destroyed_) continue;
    if (n->activeInHierarchy_) {
      if (!b->awoken_) {
        b->awoken_ = true;
        Call(b, "Awake", [b] { b->Awake(); });
      }
      // Read again because Awake may have deactivated the node, disabled the behaviour or already
      // caused it to be enabled.
      if (n->activeInHierarchy_ && b->enabled_ && !b->enabledCalled_) EnableBehaviour(b);
    } else {
      if (b->enabledCalled_) DisableBehaviour(b);
      // Deactivation stops routines but leaves delayed calls running; those end in EndBehaviour.
      StopRoutinesOf(b);
    }
  }
  std::vector<Node*> children = n->children_;
  for (Node* c : children)
    if (c->parent_ == n) Activate(c, n->activeInHierarchy_);
}

// ---------------------------------------------------------------- behaviours

void World::AttachBehaviour(Node* n, std::unique_ptr<Behaviour> owned) {
  Behaviour* b = owned.get();
  b->node_ = n;
  n->behaviours_.push_back(std::move(owned));
  // On an inactive node Awake is put off until Activate first turns the node on.
  if (!n->activeInHierarchy_) return;
  b->awoken_ = true;
  Call(b, "Awake", [b] { b->Awake(); });
  if (n->activeInHierarchy_ && b->enabled_ && !b->enabledCalled_ && !b->destroyed_)
    EnableBehaviour(b);
}

void World::SetBehaviourEnabled(Behaviour* b, bool enabled) {
  // The wish is stored even when nothing can run yet; Activate reads it when the node becomes
  // active.
  b->enabled_ = enabled;
  if (b->destroyed_ || !b->node_ || !b->node_->activeInHierarchy_) return;
  if (enabled && !b->enabledCalled_) {
    if (!b->awoken_) {
      b->awoken_ = true;
      Call(b, "Awake", [b] { b->Awake(); });
    }
    // Awake may have turned the behaviour off again or enabled it already, so the argument is no
    // longer enough.
    if (b->enabled_ && !b->enabledCalled_) EnableBehaviour(b);
  } else if (!enabled && b->enabledCalled_) {
    DisableBehaviour(b);
  }
}

void World::EnableBehaviour(Behaviour* b) {
  b->enabledCalled_ = true;
  AddToUpdates(b);
  // Turning a behaviour off and on before its Start can queue it twice; RunStarts skips the second
  // entry because started_ is set by then.
  if (!b->started_) pendingStarts_.emplace_back(b);
  Call(b, "OnEnable", [b] { b->OnEnable(); });
}

void World::DisableBehaviour(Behaviour* b) {
  b->enabledCalled_ = false;
  RemoveFromUpdates(b);
  Call(b, "OnDisable", [b] { b->OnDisable(); });
}

void World::AddToUpdates(Behaviour* b) {
  if (b->updateIndex_ >= 0) return;
  b->updateIndex_ = static_cast<int>(updates_.size());
  updates_.push_back(b);
}

// The slot is nulled rather than erased, which keeps every other stored index right and lets a
// hook remove behaviours during an update walk.
void World::RemoveFromUpdates(Behaviour* b) {
  if (b->updateIndex_ < 0) return;
  updates_[b->updateIndex_] = nullptr;
  b->updateIndex_ = -1;
  updatesHaveHoles_ = true;
}

// ---------------------------------------------------------------- destruction

Object* World::Resolve(uint32_t slot, uint32_t generation) {
  auto& slots = detail::Slots();
  // Slot 0 is never a valid object. A different generation means the object this pair named is
  // gone, even if the slot has been used again.
  if (slot == 0 || slot >= slots.size() || slots[slot].generation != generation) return nullptr;
  return slots[slot].object;
}

void World::Destroy(Object* o, float delay) {
  if (delay > 0) {
    // Slot and generation are kept instead of the pointer, so an object destroyed earlier by other
    // means simply fails to resolve when the time comes.
    delayedDestroys_.push_back({o->slot(), o->generation(), Time::time() + double(delay)});
    return;
  }
  // Repeated calls queue the object once. It stays usable until FlushDestroys.
  if (o->destroying_) return;
  o->destroying_ = true;
  pendingDestroys_.emplace_back(o);
}

void World::FlushDestroys() {
  if (!delayedDestroys_.empty()) {
    double now = Time::time();
    std::vector<DelayedDestroy> due;
    std::erase_if(delayedDestroys_, [&](const DelayedDestroy& d) {
      if (d.at > now) return false;
      due.push_back(d);
      return true;
    });
    for (auto& d : due)
      if (Object* o = Resolve(d.slot, d.generation)) Destroy(o, 0);
  }
  // OnDisable and OnDestroy may destroy more objects, so batches are taken until none are queued;
  // swapping keeps the list free to grow during the loop.
  while (!pendingDestroys_.empty()) {
    std::vector<Ref<Object>> batch;
    batch.swap(pendingDestroys_);
    for (auto& ref : batch) {
      Object* o = ref.get();
      // An earlier item may have freed this one, such as a behaviour queued after its own node.
      if (!o) continue;
      if (auto* n = dynamic_cast<Node*>(o)) {
        DestroyNodeNow(n);
      } else if (auto* b = dynamic_cast<Behaviour*>(o)) {
        DestroyBehaviourNow(b);
      }
    }
  }
}

// Goes depth first, so children get OnDestroy before their parent. Nothing is freed here, so hooks
// can still reach the whole tree.
void World::RunDestroyHooks(Node* n) {
  std::vector<Node*> children = n->children_;
  for (Node* c : children)
    if (c->parent_ == n) RunDestroyHooks(c);
  std::vector<Behaviour*> behaviours;
  for (auto& b : n->behaviours_) behaviours.push_back(b.get());
  for (Behaviour* b : behaviours) EndBehaviour(b);
}

void World::EndBehaviour(Behaviour* b) {
  StopRoutinesOf(b);
  CancelInvokes(b, {}, true);
  // A behaviour that never had Awake gets no OnDestroy either, but is still marked as destroyed
  // below.
  if (b->awoken_ && !b->destroyed_) {
    b->destroyed_ = true;
    Call(b, "OnDestroy", [b] { b->OnDestroy(); });
  }
  b->destroyed_ = true;
}

void World::DestroyNodeNow(Node* n) {
  // Disable first (OnDisable runs for everything enabled), then OnDestroy children first.
  n->activeSelf_ = false;
  if (n->activeInHierarchy_) Activate(n, false);
  RunDestroyHooks(n);
  if (Node* p = n->parent_) {
    auto& siblings = p->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), n), siblings.end());
    p->MarkTransformDirty();
  } else {
    RemoveRoot(n);
  }
  delete n;
}

void World::DestroyBehaviourNow(Behaviour* b) {
  Node* n = b->node_;
  if (b->enabledCalled_) DisableBehaviour(b);
  EndBehaviour(b);
  // Does nothing if disabling already removed it, but a hook may have enabled it again, and the
  // list must not keep a pointer to freed memory.
  RemoveFromUpdates(b);
  auto& list = n->behaviours_;
  auto it = std::find_if(list.begin(), list.end(), [b](auto& p) { return p.get() == b; });
  // The node owns the behaviour, so this erase frees it.
  if (it != list.end()) list.erase(it);
}

void World::Reset() {
  pendingScene_.clear();
  // Destroying roots edits both root lists, so a joined copy is used. The hooks run in
  // FlushDestroys while the other lists still exist, and whatever they leave behind is cleared
  // afterwards.
  std::vector<Node*> roots = scene_.roots_;
  roots.insert(roots.end(), survivors_.begin(), survivors_.end());
  for (Node* r : roots) Destroy(r, 0);
  FlushDestroys();
  for (auto& r : routines_) DestroyRoutine(*r);
  routines_.clear();
  invokes_.clear();
  delayedDestroys_.clear();
  pendingStarts_.clear();
  updates_.clear();
  updatesHaveHoles_ = false;
  sceneListeners_.clear();
  scene_.name_.clear();
  scene_.roots_.clear();
  survivors_.clear();
}

// ---------------------------------------------------------------- frame phases

void World::RunStarts() {
  // Behaviours enabled inside a Start wait for the next pass, like those made in Update.
  std::vector<Ref<Behaviour>> batch;
  batch.swap(pendingStarts_);
  for (auto& ref : batch) {
    Behaviour* b = ref.get();
    // One disabled before its Start is dropped here; EnableBehaviour queues it again later because
    // started_ is still false.
    if (!b || b->started_ || !b->enabledCalled_ || b->destroyed_) continue;
    b->started_ = true;
    Call(b, "Start", [b] { b->Start(); });
  }
}

void World::RunFixedUpdate() {
  // Behaviours enabled during the walk are appended beyond n and wait. Each slot is read anew,
  // since a hook may null it or reallocate the list.
  const size_t n = updates_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = updates_[i];
    if (b && b->started_ && !b->noFixedUpdate_) Call(b, "FixedUpdate", [b] { b->FixedUpdate(); });
  }
}

void World::RunUpdate() {
  const size_t n = updates_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = updates_[i];
    if (b && b->started_ && !b->noUpdate_) Call(b, "Update", [b] { b->Update(); });
  }
}

void World::Compact() {
  if (updatesHaveHoles_) {
    // Closes the gaps while keeping order and rewrites the indices: A, null, C becomes A, C, and C
    // moves from index 2 to 1.
    size_t w = 0;
    for (size_t r = 0; r < updates_.size(); ++r) {
      if (Behaviour* b = updates_[r]) {
        b->updateIndex_ = static_cast<int>(w);
        updates_[w++] = b;
      }
    }
    updates_.resize(w);
    updatesHaveHoles_ = false;
  }
  std::erase_if(routines_,
                [](const auto& e) { return e->stopped && !e->running && e->stack.empty(); });
  std::erase_if(invokes_, [](const auto& e) { return e->cancelled; });
}

void World::BroadcastPause(bool paused) {
  // Collected as references first, because hooks may grow the update list or free a behaviour that
  // has not been reached.
  std::vector<Ref<Behaviour>> all;
  for (Behaviour* b : updates_)
    if (b) all.emplace_back(b);
  for (auto& ref : all)
    if (Behaviour* b = ref.get())
      Call(b, "OnApplicationPause", [b, paused] { b->OnApplicationPause(paused); });
}

void World::BroadcastQuit() {
  std::vector<Ref<Behaviour>> all;
  for (Behaviour* b : updates_)
    if (b) all.emplace_back(b);
  for (auto& ref : all)
    if (Behaviour* b = ref.get()) Call(b, "OnApplicationQuit", [b] { b->OnApplicationQuit(); });
}

// ---------------------------------------------------------------- delayed calls

void World::Invoke(Behaviour* owner, std::function<void()> fn, float delay, float interval,
                   std::string name) {
  auto e = std::make_unique<InvokeEntry>();
  e->id = nextInvokeId_++;
  e->owner = owner;
  e->ownerPtr = owner;
  e->fn = std::move(fn);
  e->fireAt = Time::time() + double(std::max(0.0f, delay));
  e->interval = interval;
  e->name = std::move(name);
  invokes_.push_back(std::move(e));
}

// Only marks the entries, so a delayed call may cancel itself or others while RunInvokes is
// walking; Compact removes them.
void World::CancelInvokes(const Behaviour* owner, std::string_view name, bool all) {
  for (auto& e : invokes_)
    if (e->ownerPtr == owner && (all || e->name == name)) e->cancelled = true;
}

bool World::IsInvoking(const Behaviour* owner, std::string_view name, bool any) const {
  for (auto& e : invokes_)
    if (!e->cancelled && e->ownerPtr == owner && (any || e->name == name)) return true;
  return false;
}

void World::RunInvokes() {
  const size_t n = invokes_.size();
  const double now = Time::time();
  for (size_t i = 0; i < n; ++i) {
    InvokeEntry* e = invokes_[i].get();
    if (e->cancelled) continue;
    if (!e->owner) {
      e->cancelled = true;
      continue;
    }
    // The small tolerance lets a call fire on its intended frame despite rounding in the clock.
    if (now < e->fireAt - 1e-6) continue;
    // The next time is set before the call, so the function can still cancel the repeat. After a
    // long frame missed repeats are dropped: fireAt 1.0, interval 0.5 and now 2.2 give 1.5, which
    // is past, so the next is 2.7. An interval of zero or less fires once.
    if (e->interval > 0) {
      e->fireAt += e->interval;
      if (e->fireAt <= now) e->fireAt = now + e->interval;
    } else {
      e->cancelled = true;
    }
    auto fn = e->fn;  // the call may cancel (and so free) its own entry's function at compaction
    Call(e->owner.get(), "Invoke", fn);
  }
}

}  // namespace engine
