// engine/object.h: the base of nodes and behaviours, and the weak handle `Ref<T>`.
//
// Rules:
// - Every Object owns one slot in a global slot table; a `Ref<T>` is {slot index, generation}.
//   When the object is deleted its slot's generation moves on, so every old Ref tests false.
// - `Destroy(obj)` is deferred to the end of the frame; until then the object is alive and its
//   Refs test true (`IsDestroying()` tells that a destroy is pending).
// - Dereferencing a dead Ref throws `DeadRefError`; the engine catches it around every hook and
//   logs it, so a stale handle is a logged error, never undefined behaviour. The message names the
//   handle's type and tells a null handle from one whose object was destroyed.
// - Main thread only.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace engine {

class Object;

namespace detail {
struct Slot {
  Object* object = nullptr;
  uint32_t generation = 1;
};
// The slot table. Slot 0 is the null slot: its generation is never 0, so a zero Ref is null.
// Slots are never removed, so every index a Ref holds stays inside the table.
extern std::vector<Slot> g_slots;
inline std::vector<Slot>& Slots() { return g_slots; }
}  // namespace detail

class DeadRefError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A type's name as the compiler spells it: "engine::Node", "GameCtrl"; the second form takes
// the compiler's own name (type_info::name(), std::type_index::name()).
std::string TypeName(const char* mangledName);
inline std::string TypeName(const std::type_info& type) { return TypeName(type.name()); }

namespace detail {
// Throws the DeadRefError of a `Ref<type>` that is null or whose object is gone.
[[noreturn]] void ThrowDeadRef(const std::type_info& type, bool null);
}  // namespace detail

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  uint32_t slot() const { return slot_; }
  uint32_t generation() const { return detail::Slots()[slot_].generation; }
  bool IsDestroying() const { return destroying_; }

 private:
  friend class World;
  uint32_t slot_;
  bool destroying_ = false;
};

// Deferred destruction of a node (with its subtree and behaviours) or a single behaviour.
// `delay` > 0 destroys it after that many seconds of scaled time.
void Destroy(Object* object, float delay = 0.0f);

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) {  // NOLINT: implicit like a pointer
    if (object) {
      index_ = object->slot();
      generation_ = object->generation();
    }
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : index_(other.index_), generation_(other.generation_) {}

  // True while the object exists.
  bool alive() const { return detail::g_slots.data()[index_].generation == generation_; }
  explicit operator bool() const { return alive(); }

  // Null when the object is gone.
  T* get() const {
    const detail::Slot& s = detail::g_slots.data()[index_];
    return s.generation == generation_ ? static_cast<T*>(s.object) : nullptr;
  }
  T* operator->() const { return &operator*(); }
  T& operator*() const {
    T* p = get();
    if (!p) detail::ThrowDeadRef(typeid(T), index_ == 0);
    return *p;
  }
  template <class U>
  bool operator==(const Ref<U>& o) const {
    return index_ == o.index_ && generation_ == o.generation_;
  }
  bool operator==(const T* p) const { return get() == p; }
  void reset() { index_ = generation_ = 0; }

 private:
  template <class U>
  friend class Ref;
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
};

}  // namespace engine
