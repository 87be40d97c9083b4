// framework/link_container.h: members in insertion order, each member knowing its list node.
//
// Rules:
// - Add, Remove and each walk step are constant time; one node is made per Add.
// - Removing a member that is not linked here does nothing.
// - Walks may change the list: a removed member is marked and walks skip it (it is unlinked for
//   good when the last walk ends), a member appended during a walk is visited by it.
// - An enumerator must not outlive its container.
#pragma once

#include <cstddef>
#include <memory>

namespace Norvane {

template <class T>
struct LinkNode {
  LinkNode* prev = nullptr;
  LinkNode* next = nullptr;
  std::shared_ptr<T> val;
  const void* owner = nullptr;
  bool removed = false;
};

template <class T>
class LinkContainer {
 public:
  using Node = LinkNode<T>;
  using Ptr = std::shared_ptr<T>;

  LinkContainer() = default;
  LinkContainer(const LinkContainer&) = delete;
  LinkContainer& operator=(const LinkContainer&) = delete;
  // Concrete containers call Clear() in their destructor, so members that outlive the container
  // forget their nodes; here only the nodes are freed.
  virtual ~LinkContainer() {
    for (Node* n = head; n;) {
      Node* next = n->next;
      delete n;
      n = next;
    }
  }

  void Add(Ptr obj) {
    if (!obj) return;
    Node* node = new Node;
    node->owner = this;
    node->prev = tail;
    if (tail)
      tail->next = node;
    else
      head = node;
    tail = node;
    SetInnerLinkNode(*obj, node);
    node->val = std::move(obj);
    ++count_;
  }

  void Remove(T* obj) {
    if (!obj) return;
    Node* node = GetInnerLinkNode(*obj);
    if (!node || node->owner != this || node->removed) return;
    SetInnerLinkNode(*obj, nullptr);
    node->removed = true;
    node->val.reset();
    --count_;
    if (walkers_ > 0) {
      needsSweep_ = true;
      return;
    }
    Unlink(node);
  }

  // A single pass in insertion order; not restartable.
  class Enumerator {
   public:
    explicit Enumerator(LinkContainer& c) : c_(&c) { ++c_->walkers_; }
    Enumerator(const Enumerator&) = delete;
    Enumerator& operator=(const Enumerator&) = delete;
    ~Enumerator() {
      current_.reset();
      if (--c_->walkers_ == 0 && c_->needsSweep_) c_->Sweep();
    }
    bool MoveNext() {
      if (done_) return false;
      Node* n = started_ ? at_->next : c_->head;
      started_ = true;
      while (n && n->removed) n = n->next;
      at_ = n;
      if (!n) {
        done_ = true;
        current_.reset();
        return false;
      }
      current_ = n->val;
      return true;
    }
    const Ptr& Current() const { return current_; }

   private:
    LinkContainer* c_;
    Node* at_ = nullptr;
    Ptr current_;
    bool started_ = false;
    bool done_ = false;
  };
  Enumerator GetEnumerator() { return Enumerator(*this); }

  template <class F>
  void ForEach(F&& f) {
    Enumerator e(*this);
    while (e.MoveNext()) f(*e.Current());
  }

  size_t Count() const { return count_; }
  bool Empty() const { return count_ == 0; }
  // First and last members (null when empty).
  T* First() const {
    for (Node* n = head; n; n = n->next)
      if (!n->removed) return n->val.get();
    return nullptr;
  }
  T* Last() const {
    for (Node* n = tail; n; n = n->prev)
      if (!n->removed) return n->val.get();
    return nullptr;
  }

 protected:
  virtual void SetInnerLinkNode(T& obj, Node* node) = 0;
  virtual Node* GetInnerLinkNode(const T& obj) const = 0;

  // Unlinks every member; for destructors of concrete containers, whose hooks are gone after.
  void Clear() {
    Node* n = head;
    while (n) {
      Node* next = n->next;
      if (!n->removed && n->val && GetInnerLinkNode(*n->val) == n)
        SetInnerLinkNode(*n->val, nullptr);
      delete n;
      n = next;
    }
    head = tail = nullptr;
    count_ = 0;
  }

 private:
  void Unlink(Node* node) {
    if (node->prev)
      node->prev->next = node->next;
    else
      head = node->next;
    if (node->next)
      node->next->prev = node->prev;
    else
      tail = node->prev;
    delete node;
  }
  void Sweep() {
    needsSweep_ = false;
    Node* n = head;
    while (n) {
      Node* next = n->next;
      if (n->removed) Unlink(n);
      n = next;
    }
  }

  Node* head = nullptr;
  Node* tail = nullptr;
  size_t count_ = 0;
  int walkers_ = 0;
  bool needsSweep_ = false;
};

}  // namespace Norvane
