// runtime/core/world.h: the state behind nodes and behaviours: the current scene and survivors,
// the update list, pending starts and destroys, routines, delayed calls and scene loads.
//
// Rules:
// - Lists walked while hooks run are walked by index up to the size they had when the walk began;
//   removals null a slot and the list is compacted at the end of the frame, so a hook may add or
//   remove anything.
// - Every hook call goes through CallHook, which catches and logs what escapes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/behaviour.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/scene.h"

namespace engine {

// Checks a scene's roots before a load tears the current scene down (scene.cpp); false, with one
// logged error naming the scene, when they cannot be built.
bool CheckSceneRoots(const Json& roots, std::string_view origin);

class World {
 public:
  static World& Get();

  // Clears everything: destroys all nodes without running hooks' side effects beyond
  // OnDisable/OnDestroy (used when an Engine shuts down).
  void Reset();

  // --- nodes ---
  Node* NewNode(std::string name);  // detached: no parent, no scene, inactive in hierarchy
  void AddRoot(Node* n);            // to the current scene (or survivors if marked)
  void RemoveRoot(Node* n);
  void ActivateTree(Node* n);     // recompute activity of a just-attached subtree and run hooks
  void RefreshActivity(Node* n);  // after SetActive or re-parenting
  void MakeSurvivor(Node* n);
  const std::vector<Node*>& survivors() const { return survivors_; }
  Scene& scene() { return scene_; }

  // --- behaviours ---
  void AttachBehaviour(Node* n, std::unique_ptr<Behaviour> b);
  void SetBehaviourEnabled(Behaviour* b, bool enabled);

  // --- destruction ---
  void Destroy(Object* o, float delay);
  void FlushDestroys();

  // --- frame phases ---
  void RunStarts();
  void RunFixedUpdate();
  void RunUpdate();
  void RunRoutines();
  void RunInvokes();
  void Compact();
  void BroadcastPause(bool paused);
  void BroadcastQuit();

  // --- routines ---
  RoutineHandle StartRoutine(Behaviour* owner, Routine r);
  void StopRoutine(Behaviour* owner, RoutineHandle h);
  void StopRoutinesOf(const Behaviour* owner);
  int routineCount() const;

  // --- delayed calls ---
  void Invoke(Behaviour* owner, std::function<void()> fn, float delay, float interval,
              std::string name);
  void CancelInvokes(const Behaviour* owner, std::string_view name, bool all);
  bool IsInvoking(const Behaviour* owner, std::string_view name, bool any) const;

  // --- scenes ---
  void RequestSceneLoad(std::string name);
  bool sceneLoadPending() const { return !pendingScene_.empty(); }
  void FlushSceneLoad();
  int AddSceneListener(bool loaded, SceneManager::Listener l);
  void RemoveSceneListener(int id);

  // Runs `fn`, catching and logging what escapes with the behaviour's type and the hook's name.
  static void CallHook(Behaviour* b, const char* hook, const std::function<void()>& fn);
  template <class F>
  static void Call(Behaviour* b, const char* hook, F&& fn) {
    try {
      fn();
    } catch (...) {
      ReportException(b, hook);
    }
  }
  static void ReportException(const Behaviour* b, const char* hook);
  static void ReportException(std::string_view where);

 private:
  struct RoutineEntry {
    uint64_t id;
    Ref<Behaviour> owner;
    const Behaviour* ownerPtr;
    std::vector<Routine::Handle> stack;  // bottom: the started routine; top: what runs now
    double deadline = 0;
    int64_t suspendedFrame = 0;
    bool stopped = false;
    bool running = false;
  };
  struct InvokeEntry {
    uint64_t id;
    Ref<Behaviour> owner;
    const Behaviour* ownerPtr;
    std::function<void()> fn;
    double fireAt;
    float interval;  // < 0: once
    std::string name;
    bool cancelled = false;
  };
  struct DelayedDestroy {
    uint32_t slot, generation;
    double at;
  };
  struct SceneListener {
    int id;
    bool loaded;
    SceneManager::Listener fn;
  };

  void Activate(Node* n, bool parentActive);
  void EnableBehaviour(Behaviour* b);
  void DisableBehaviour(Behaviour* b);
  void AddToUpdates(Behaviour* b);
  void RemoveFromUpdates(Behaviour* b);
  void DestroyNodeNow(Node* n);
  void DestroyBehaviourNow(Behaviour* b);
  void RunDestroyHooks(Node* n);
  void EndBehaviour(Behaviour* b);    // stops its routines and calls, then OnDestroy once
  bool StepRoutine(RoutineEntry& e);  // false when finished
  bool RoutineReady(RoutineEntry& e);
  void DestroyRoutine(RoutineEntry& e);
  static Object* Resolve(uint32_t slot, uint32_t generation);

  Scene scene_;
  std::vector<Node*> survivors_;
  std::vector<Behaviour*> updates_;
  bool updatesHaveHoles_ = false;
  std::vector<Ref<Behaviour>> pendingStarts_;
  std::vector<Ref<Object>> pendingDestroys_;
  std::vector<DelayedDestroy> delayedDestroys_;
  std::vector<std::unique_ptr<RoutineEntry>> routines_;
  std::vector<std::unique_ptr<InvokeEntry>> invokes_;
  uint64_t nextRoutineId_ = 1;
  uint64_t nextInvokeId_ = 1;
  std::string pendingScene_;
  std::vector<SceneListener> sceneListeners_;
  int nextListenerId_ = 1;
};

}  // namespace engine
