// shell/singleton.h: one live instance per type, for plain services and for unique behaviours.
//
//   class Pemi_DataManager : public Singleton<Pemi_DataManager> { void Init() override; };
//   class GameCtrl : public BehaviourSingleton<GameCtrl> { void Init() override; };
//
// Rules:
// - `Singleton<T>::Instance()` makes the instance on first use and runs its Init() once. The
//   instance is published only after Init() returned; an Init() that throws leaves none (the next
//   call tries again). Init() may read Instance() itself and gets the object being set up.
// - `BehaviourSingleton<T>`: the first behaviour of the type that wakes registers itself and runs
//   Init(); a later one destroys itself (the behaviour only, never its node). Destroying the
//   registered one clears the registration; destroying a duplicate leaves it alone.
//   Existing() is null while none is registered; Instance() then makes a node "[T]" carrying a T
//   (the game's scene places its singletons, so that path is only a fallback).
// - Subclasses of BehaviourSingleton<T> use Init()/UnInit() and must not hide Awake, OnDestroy or
//   OnApplicationQuit without calling the base.
// - Main thread for behaviours; the locks only guard creation.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>

#include "engine/behaviour.h"
#include "engine/node.h"
#include "engine/object.h"

template <class T>
class Singleton {
 public:
  virtual ~Singleton() = default;

  static T* Instance() {
    std::lock_guard<std::recursive_mutex> lock(sysLock());
    if (_instance) return _instance.get();
    if (pending_) return pending_;  // Init() asking for itself
    auto made = std::make_unique<T>();
    pending_ = made.get();
    try {
      made->Init();
    } catch (...) {
      pending_ = nullptr;
      throw;
    }
    pending_ = nullptr;
    _instance = std::move(made);
    return _instance.get();
  }
  static bool HasInstance() {
    std::lock_guard<std::recursive_mutex> lock(sysLock());
    return _instance != nullptr;
  }
  // Drops the instance so that the next Instance() makes and loads a new one (an engine restarted
  // inside one process, as tests and tools do). Runs nothing on the old one.
  static void ReleaseInstance() {
    std::lock_guard<std::recursive_mutex> lock(sysLock());
    _instance.reset();
  }

  virtual void Init() {}
  virtual void UnInit() {}
  // Runs UnInit(); the instance stays the one Instance() returns.
  virtual void Dispose() { UnInit(); }

 protected:
  Singleton() = default;

 private:
  static std::recursive_mutex& sysLock() {
    static std::recursive_mutex lock;
    return lock;
  }
  inline static std::unique_ptr<T> _instance;
  inline static T* pending_ = nullptr;
};

template <class T>
class BehaviourSingleton : public engine::Behaviour {
 public:
  // The registered behaviour; with none, a new node "[T]" carrying one.
  static T* Instance() {
    if (T* live = _instance.get()) return live;
    if (pending_) return pending_;
    std::lock_guard<std::recursive_mutex> lock(sysLock());
    std::string name = engine::TypeName(typeid(T));  // "GameCtrl", namespaces kept
    name.insert(name.begin(), '[');
    name.push_back(']');
    engine::Node* n = engine::Node::Create(std::move(name));
    n->AddBehaviour<T>();  // its Awake registers it
    return _instance.get();
  }
  // The registered behaviour or null; never creates one.
  static T* Existing() { return _instance.get(); }

  virtual void Init() {}
  virtual void UnInit() {}

  void Awake() override {
    if (_instance.get() || pending_) {
      engine::Destroy(this);  // a second one: only the behaviour goes
      return;
    }
    std::lock_guard<std::recursive_mutex> lock(sysLock());
    T* self = static_cast<T*>(this);
    pending_ = self;
    try {
      Init();
    } catch (...) {
      pending_ = nullptr;
      throw;
    }
    pending_ = nullptr;
    _instance = self;
  }
  void OnDestroy() override {
    if (_instance.get() != this) return;
    _instance.reset();
    UnInit();
  }
  void OnApplicationQuit() override {
    if (_instance.get() != this) return;
    UnInit();
    _instance.reset();
  }

 protected:
  BehaviourSingleton() = default;

 private:
  static std::recursive_mutex& sysLock() {
    static std::recursive_mutex lock;
    return lock;
  }
  inline static engine::Ref<T> _instance;
  inline static T* pending_ = nullptr;
};
