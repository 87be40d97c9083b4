/*
 * Implements the scene tree: links between nodes, lookup by path, and transforms relative to the
 * parent. A node deletes its children with itself, while World keeps the list of parentless nodes
 * and handles activity and attaching behaviours. Setting a local transform marks the whole subtree
 * dirty, and UpdateWorldMatrix later rebuilds a node's cached matrix. When UI nodes are affected,
 * a global layout version goes up as well.
 */
#include "engine/node.h"

#include <algorithm>

#include "engine/behaviour.h"
#include "engine/log.h"
#include "engine/rect_transform.h"
#include "engine/registry.h"
#include "runtime/core/world.h"

namespace engine {

namespace {
uint64_t layoutVersion = 1;
}  // namespace

uint64_t LayoutVersion() { return layoutVersion; }
void BumpLayoutVersion() { ++layoutVersion; }

Node::Node(std::string name) : name_(std::move(name)) {}

// Children go before this node's own behaviours. The parent's child list and the World's root list
// are not touched here, so the node must be out of them before it is deleted.
Node::~Node() {
  for (Node* c : children_) {
    c->parent_ = nullptr;
    delete c;
  }
  children_.clear();
  behaviours_.clear();
}

Node* Node::Create(std::string name, Node* parent) {
  World& w = World::Get();
  Node* n = w.NewNode(std::move(name));
  if (parent) {
    n->parent_ = parent;
    n->scene_ = parent->scene_;
    parent->children_.push_back(n);
  } else {
    w.AddRoot(n);
  }
  // Activation comes last, when the node already has its place in the tree.
  w.ActivateTree(n);
  return n;
}

void Node::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  World::Get().RefreshActivity(this);
}

Node* Node::GetChild(int index) const {
  return index >= 0 && index < childCount() ? children_[index] : nullptr;
}

int Node::siblingIndex() const {
  const std::vector<Node*>* list = parent_ ? &parent_->children_ : nullptr;
  // A root answers 0 wherever it stands among the roots.
  if (!list) return 0;
  auto it = std::find(list->begin(), list->end(), this);
  return static_cast<int>(it - list->begin());
}

void Node::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& list = parent_->children_;
  list.erase(std::find(list.begin(), list.end(), this));
  // The index counts positions after the removal: moving A to 1 in [A, B, C] gives [B, A, C]. A
  // negative or too large index puts the node last.
  if (index < 0 || index > static_cast<int>(list.size())) index = static_cast<int>(list.size());
  list.insert(list.begin() + index, this);
  if (rect_) rect_->Touch();  // draw order changed
}

bool Node::IsChildOf(const Node* ancestor) const {
  // The walk starts at the node itself, so a node counts as its own child; SetParent relies on
  // this to refuse a node as its own parent.
  for (const Node* n = this; n; n = n->parent_)
    if (n == ancestor) return true;
  return false;
}

Node* Node::root() {
  Node* n = this;
  while (n->parent_) n = n->parent_;
  return n;
}

std::string Node::path() const {
  std::string p = name_;
  for (const Node* n = parent_; n; n = n->parent_) p = n->name_ + "/" + p;
  return p;
}

Node* Node::Find(std::string_view path) const {
  const Node* cur = this;
  // Each step takes the first direct child with that name and never goes back to try a second one.
  // Empty parts are skipped, so "a//b/" works like "a/b", and an empty path gives this node.
  while (!path.empty() && cur) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty()) continue;
    const Node* next = nullptr;
    for (Node* c : cur->children_)
      if (c->name_ == part) {
        next = c;
        break;
      }
    cur = next;
  }
  return const_cast<Node*>(cur);
}

void Node::SetParent(Node* parent, bool worldPositionStays) {
  // A null parent is a no-op only for a node that has a scene or survives loads; otherwise the
  // root handling below still runs.
  if (parent == parent_ && (parent || scene_ || survivesLoad_)) return;
  if (parent && parent->IsChildOf(this)) {
    Log::Error("SetParent: '" + name_ + "' cannot become a child of its own descendant '" +
               parent->name_ + "'");
    return;
  }
  // World values are computed through the ancestors, so they must be read before the links change.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  World& w = World::Get();
  if (parent_) {
    auto& list = parent_->children_;
    list.erase(std::find(list.begin(), list.end(), this));
  } else {
    w.RemoveRoot(this);
  }
  parent_ = parent;
  if (parent) {
    survivesLoad_ = false;
    parent->children_.push_back(this);
  } else {
    w.AddRoot(this);
  }
  // Propagate the scene pointer to the subtree.
  Scene* s = parent ? parent->scene_ : scene_;
  std::vector<Node*> stack{this};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    n->scene_ = s;
    for (Node* c : n->children_) stack.push_back(c);
  }
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    Vec3 ps = parent ? parent->lossyScale() : Vec3::One();
    // A world scale of 6 under a parent scale of 2 gives a local 3; a parent scale of 0 keeps the
    // world value instead of dividing by zero.
    auto div = [](float a, float b) { return b != 0 ? a / b : a; };
    SetLocalScale({div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)});
  }
  // Needed even when the local values are kept, because a new parent changes the world matrix.
  MarkTransformDirty();
  if (rect_) rect_->Touch();
  w.RefreshActivity(this);
}

void Node::DontDestroyOnLoad() { World::Get().MakeSurvivor(this); }

// --- transform ---

void Node::MarkTransformDirty() {
  // Only moves of UI nodes (or of the node a UI tree hangs from) can change a canvas layout; a
  // moving 3D object must not make the canvases lay out again.
  bool ui = parent_ && parent_->rect_;
  // The marking call must stand first: with ui on the left, a true value would skip it and leave
  // the matrices stale.
  if (MarkSubtreeDirty() || ui) BumpLayoutVersion();
}

bool Node::MarkSubtreeDirty() {
  // Recursion rather than a heap stack: this runs for every move of every node.
  worldDirty_ = true;
  ++transformVersion_;
  bool ui = rect_ != nullptr;
  // The call stands left of || for the same reason, so children after the first UI node are still
  // marked.
  for (Node* c : children_) ui = c->MarkSubtreeDirty() || ui;
  return ui;
}

void Node::UpdateWorldMatrix() const {
  Mat4 local = Mat4::TRS(localPosition_, localRotation_, localScale_);
  world_ = parent_ ? parent_->localToWorld() * local : local;
  worldDirty_ = false;
}

void Node::SetLocalPosition(Vec3 p) {
  localPosition_ = p;
  MarkTransformDirty();
}
void Node::SetLocalRotation(Quat q) {
  // Unit length keeps repeated Rotate calls from drifting, and lets SetRotation use the conjugate
  // as the inverse.
  localRotation_ = q.Normalized();
  MarkTransformDirty();
}
void Node::SetLocalScale(Vec3 s) {
  localScale_ = s;
  MarkTransformDirty();
}

Quat Node::rotation() const {
  Quat q = localRotation_;
  // Ancestors multiply from the left: for a root A, its child B and this node C the result is A *
  // B * C.
  for (const Node* n = parent_; n; n = n->parent_) q = n->localRotation_ * q;
  return q;
}

// Multiplies the scales axis by axis and ignores rotations between them, so it is only approximate
// below a rotated, unevenly scaled parent.
Vec3 Node::lossyScale() const {
  Vec3 s = localScale_;
  for (const Node* n = parent_; n; n = n->parent_) s = Scale(s, n->localScale_);
  return s;
}

void Node::SetPosition(Vec3 p) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Node::SetRotation(Quat q) {
  SetLocalRotation(parent_ ? parent_->rotation().Conjugate() * q : q);
}

void Node::SetPositionAndRotation(Vec3 p, Quat q) {
  SetPosition(p);
  SetRotation(q);
}

// Multiplying on the right turns the node about its own axes, not the parent's.
void Node::Rotate(Vec3 e) { SetLocalRotation(localRotation_ * Quat::Euler(e)); }

void Node::LookAt(Vec3 target, Vec3 up) {
  Vec3 d = target - position();
  // A target within about 1e-6 units gives no usable direction, so the rotation stays as it is.
  if (d.SqrLength() > 1e-12f) SetRotation(Quat::LookRotation(d, up));
}

RectTransform& Node::EnsureRect() {
  if (!rect_) {
    rect_ = std::make_unique<RectTransform>();
    BumpLayoutVersion();
  }
  return *rect_;
}

// --- behaviours ---

void Node::Attach(std::unique_ptr<Behaviour> b) {
  World::Get().AttachBehaviour(this, std::move(b));
}

Behaviour* Node::AddBehaviour(std::string_view typeName) {
  auto b = BehaviourRegistry::Create(typeName);
  if (!b) {
    Log::Error("AddBehaviour: no behaviour type named '" + std::string(typeName) + "'");
    return nullptr;
  }
  // Taken before the move empties b; the caller gets a pointer it does not own.
  Behaviour* raw = b.get();
  Attach(std::move(b));
  return raw;
}

bool Node::IsDetached(const Behaviour* b) { return b->destroyed_; }

}  // namespace engine
