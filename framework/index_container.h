// framework/index_container.h: members in array slots, each member knowing its own slot.
//
// Rules:
// - Add, Remove and each walk step are constant time; the array doubles when it is full.
// - Free slots are reused last-freed-first; a new container hands out 0, 1, 2 ...
// - Remove frees the slot only when that slot holds the member, then resets the member's slot
//   to -1, so removing twice or removing a stranger changes nothing.
// - Walks see the current array at every step: a member removed before its slot is reached is
//   not visited, one added above the walk's position is, one added at or below it is not.
//   A walk keeps the member it stands on alive, so that member may remove itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "framework/log.h"
#include "framework/type_name.h"

namespace Norvane {

template <class T>
class IIndexContainer {
 public:
  virtual ~IIndexContainer() = default;
  virtual void Add(std::shared_ptr<T> t) = 0;
  virtual void Remove(T* t) = 0;
};

template <class T>
class IndexContainer : public IIndexContainer<T> {
 public:
  using Ptr = std::shared_ptr<T>;

  explicit IndexContainer(int32_t capacity) {
    if (capacity < 1) capacity = 1;
    m_curCapacity = capacity;
    m_array.resize(static_cast<size_t>(capacity));
  }

  void Add(Ptr t) override {
    if (!t) return;
    int32_t slot;
    if (!m_stack.empty()) {
      slot = m_stack.back();
      m_stack.pop_back();
    } else {
      if (m_nextFresh == m_curCapacity) Expand();
      slot = m_nextFresh++;
    }
    SetInnerIndex(*t, slot);
    m_array[static_cast<size_t>(slot)] = std::move(t);
    ++m_count;
  }

  void Remove(T* t) override {
    if (!t) return;
    int32_t slot = GetInnerIndex(*t);
    if (slot < 0 || slot >= m_curCapacity || m_array[static_cast<size_t>(slot)].get() != t) return;
    m_array[static_cast<size_t>(slot)].reset();
    SetInnerIndex(*t, -1);
    m_stack.push_back(slot);
    --m_count;
  }

  // A single pass over the members in slot order; not restartable.
  class Enumerator {
   public:
    explicit Enumerator(const IndexContainer& c) : c_(&c) {}
    bool MoveNext() {
      while (pos_ < c_->m_array.size()) {
        const Ptr& slot = c_->m_array[pos_++];
        if (slot) {
          current_ = slot;
          return true;
        }
      }
      current_.reset();
      return false;
    }
    const Ptr& Current() const { return current_; }
    // The slot of the member last returned.
    int32_t Slot() const { return static_cast<int32_t>(pos_) - 1; }

   private:
    const IndexContainer* c_;
    size_t pos_ = 0;
    Ptr current_;
  };
  Enumerator GetEnumerator() const { return Enumerator(*this); }

  template <class F>
  void ForEach(F&& f) const {
    Enumerator e(*this);
    while (e.MoveNext()) f(*e.Current());
  }

  int32_t Count() const { return m_count; }
  int32_t Capacity() const { return m_curCapacity; }

 protected:
  virtual void SetInnerIndex(T& obj, int32_t index) = 0;
  virtual int32_t GetInnerIndex(const T& obj) const = 0;

 private:
  void Expand() {
    int32_t doubled = m_curCapacity * 2;
    NorvaneFrameworkLog::Info("{0} Expand, Now Capacity : {1}", SimpleTypeName(typeid(*this)),
                              doubled);
    m_array.resize(static_cast<size_t>(doubled));
    m_curCapacity = doubled;
  }

  int32_t m_curCapacity = 0;
  std::vector<Ptr> m_array;
  // Freed slots, reused last-freed-first before any slot never handed out; the never-used ones
  // are simply m_nextFresh and up (the same order as a stack filled with all of them).
  std::vector<int32_t> m_stack;
  int32_t m_nextFresh = 0;
  int32_t m_count = 0;
};

}  // namespace Norvane
