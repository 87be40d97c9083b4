// engine/node.h: scene nodes: name, active flag, layer, transform, children and behaviours.
//
// Rules:
// - Nodes are owned by their parent, roots by their scene. Game code never deletes a node:
//   it calls `engine::Destroy(node)`, which takes effect at the end of the frame.
// - Keep `Ref<Node>` across frames, never `Node*`.
// - Transforms: local position, rotation and scale relative to the parent; world getters and
//   setters convert through the parent chain (cached, recomputed only when something changed).
// - Children are ordered; `Find("a/b/c")` walks names below this node (first match per level).
// - Adding or removing children while the engine walks them is safe: walks take snapshots.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

class Behaviour;
class Scene;
struct RectTransform;

class Node final : public Object {
 public:
  // A new active node; a root of the current scene when `parent` is null.
  static Node* Create(std::string name, Node* parent = nullptr);
  ~Node() override;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // --- activity ---
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  // --- layer (see engine/layers.h for names) ---
  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  // --- hierarchy ---
  Node* parent() const { return parent_; }
  // Re-parents; null makes it a root of its scene. With `worldPositionStays` the world transform
  // is kept, otherwise the local one.
  void SetParent(Node* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Node* GetChild(int index) const;  // null when out of range
  const std::vector<Node*>& children() const { return children_; }
  int siblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(-1); }
  Node* Find(std::string_view path) const;  // "a/b/c" below this node; null when absent
  Node* root();
  std::string path() const;                    // "Root/a/b" from the scene root
  bool IsChildOf(const Node* ancestor) const;  // true for itself too
  Scene* scene() const { return scene_; }

  // --- transform ---
  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  void SetLocalPosition(Vec3 p);
  void SetLocalRotation(Quat q);
  void SetLocalScale(Vec3 s);
  Vec3 localEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(Vec3 e) { SetLocalRotation(Quat::Euler(e)); }

  Vec3 position() const {
    const Mat4& m = localToWorld();
    return {m.m[12], m.m[13], m.m[14]};
  }
  Quat rotation() const;
  Vec3 lossyScale() const;
  void SetPosition(Vec3 p);
  void SetRotation(Quat q);
  Vec3 eulerAngles() const { return rotation().EulerAngles(); }
  void SetEulerAngles(Vec3 e) { SetRotation(Quat::Euler(e)); }
  void SetPositionAndRotation(Vec3 p, Quat q);

  const Mat4& localToWorld() const {
    if (worldDirty_) UpdateWorldMatrix();
    return world_;
  }
  Mat4 worldToLocal() const { return localToWorld().Inverse(); }
  Vec3 TransformPoint(Vec3 p) const { return localToWorld().MultiplyPoint3x4(p); }
  Vec3 InverseTransformPoint(Vec3 p) const { return worldToLocal().MultiplyPoint3x4(p); }
  Vec3 TransformDirection(Vec3 d) const { return rotation() * d; }
  Vec3 forward() const { return rotation() * Vec3::Forward(); }
  Vec3 right() const { return rotation() * Vec3::Right(); }
  Vec3 up() const { return rotation() * Vec3::Up(); }
  void Rotate(Vec3 eulerDegrees);  // in local space
  void LookAt(Vec3 target, Vec3 up = Vec3::Up());
  // Bumped whenever this node's world transform may have changed (for caches in other systems).
  uint32_t transformVersion() const { return transformVersion_; }

  // --- rect transform (UI nodes) ---
  RectTransform* rect() const { return rect_.get(); }
  RectTransform& EnsureRect();  // adds one when missing

  // --- behaviours ---
  // Adds a behaviour; on an active node it is awoken and enabled at once.
  template <class T, class... Args>
  T* AddBehaviour(Args&&... args) {
    static_assert(std::is_base_of_v<Behaviour, T>);
    auto b = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = b.get();
    Attach(std::move(b));
    return raw;
  }
  // Adds a behaviour by its registered type name; null (and a logged error) when unknown.
  Behaviour* AddBehaviour(std::string_view typeName);
  template <class T>
  T* GetBehaviour() const {
    for (auto& b : behaviours_)
      if (auto* t = dynamic_cast<T*>(b.get()); t && !IsDetached(b.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetBehaviours() const {
    std::vector<T*> out;
    for (auto& b : behaviours_)
      if (auto* t = dynamic_cast<T*>(b.get()); t && !IsDetached(b.get())) out.push_back(t);
    return out;
  }
  template <class T>
  T* GetBehaviourInChildren(bool includeInactive = false) const {
    if (includeInactive || activeInHierarchy_)
      if (T* t = GetBehaviour<T>()) return t;
    for (Node* c : children_)
      if (T* t = c->GetBehaviourInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetBehavioursInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetBehaviourInParent() const {
    for (const Node* n = this; n; n = n->parent_)
      if (T* t = n->GetBehaviour<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }

  // A root marked so survives scene loads (a child is moved to the root first).
  void DontDestroyOnLoad();
  bool survivesSceneLoad() const { return survivesLoad_; }

 private:
  friend class World;
  explicit Node(std::string name);
  void Attach(std::unique_ptr<Behaviour> b);
  static bool IsDetached(const Behaviour* b);
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (includeInactive || activeInHierarchy_)
      for (auto& b : behaviours_)
        if (auto* t = dynamic_cast<T*>(b.get()); t && !IsDetached(b.get())) out.push_back(t);
    for (Node* c : children_) c->CollectInChildren<T>(out, includeInactive);
  }
  void MarkTransformDirty();
  bool MarkSubtreeDirty();  // true when a UI node is in it
  void UpdateWorldMatrix() const;

  std::string name_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool survivesLoad_ = false;
  int layer_ = 0;
  Node* parent_ = nullptr;
  Scene* scene_ = nullptr;
  std::vector<Node*> children_;
  std::vector<std::unique_ptr<Behaviour>> behaviours_;
  std::unique_ptr<RectTransform> rect_;

  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_{1, 1, 1};
  mutable Mat4 world_{};
  mutable bool worldDirty_ = true;
  mutable uint32_t transformVersion_ = 1;
};

}  // namespace engine
