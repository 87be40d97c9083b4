// framework/scene_object.h: light-weight per-frame objects of a logical scene (not engine nodes).
//
//   auto timer = Norvane::SceneObject::Create<MyTimer>(args...);  // joins the current scene
//
// Rules:
// - Make scene objects with Create (or CreateIn); the scene keeps them alive until they are
//   destroyed, callers share them. An object made any other way joins no scene.
// - Life: Create -> Start() at the scene's next frame update -> Update() every frame -> Destroy().
//   An object destroyed before its first update is never started.
// - Destroy removes the object from the scene it joined (nothing to remove once that scene is
//   gone), then runs OnDestroy once; a second Destroy does nothing.
// - A destroyed object counts as null: IsAlive(obj) is false and Equals(obj, nullptr) is true.
// - Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "framework/link_container.h"

namespace Norvane {

class BaseScene;

class SceneObject : public std::enable_shared_from_this<SceneObject> {
 public:
  SceneObject() = default;
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;
  virtual ~SceneObject() = default;

  // A new T in the current scene; NorvaneFrameworkException when there is no current scene.
  template <class T, class... Args>
  static std::shared_ptr<T> Create(Args&&... args) {
    auto obj = std::make_shared<T>(std::forward<Args>(args)...);
    Join(obj, nullptr);
    return obj;
  }
  // A new T in `scene`.
  template <class T, class... Args>
  static std::shared_ptr<T> CreateIn(BaseScene& scene, Args&&... args) {
    auto obj = std::make_shared<T>(std::forward<Args>(args)...);
    Join(obj, &scene);
    return obj;
  }

  // Alive objects are equal only to themselves; null and destroyed objects equal each other.
  virtual bool Equals(const SceneObject* obj) const { return Equals(this, obj); }
  virtual size_t GetHashCode() const;
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnDestroy() {}
  virtual void Destroy() { Destroy(this); }

  static void Destroy(SceneObject* obj);
  static bool IsAlive(const SceneObject* obj) { return obj && !obj->m_destroyed; }
  static bool Equals(const SceneObject* a, const SceneObject* b) {
    bool aliveA = IsAlive(a), aliveB = IsAlive(b);
    return aliveA == aliveB && (!aliveA || a == b);
  }

  bool IsDestroyed() const { return m_destroyed; }
  bool IsStarted() const { return m_innerUpdateIndex != -1; }
  // The scene the object joined, while that scene exists.
  std::shared_ptr<BaseScene> scene() const { return scene_.lock(); }

 private:
  friend class BaseScene;
  friend class UpdateContainer;
  friend class ObserverContainer;
  friend class ChainContainer;
  static void Join(const std::shared_ptr<SceneObject>& obj, BaseScene* scene);

  bool m_destroyed = false;
  bool destroying_ = false;  // guards OnDestroy against a Destroy from inside it
  int32_t m_innerUpdateIndex = -1;
  int32_t m_innerObserverIndex = -1;
  LinkNode<SceneObject>* m_node = nullptr;
  std::weak_ptr<BaseScene> scene_;
};

}  // namespace Norvane
