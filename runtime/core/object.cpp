/*
 * Gives each live Object a slot in a global table, so that a handle can tell whether its object
 * still exists. A slot pairs the object's address with a generation that changes when the object
 * dies. Freed slots are reused, and destruction on request is passed on to World.
 */
#include "engine/object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "runtime/core/world.h"

namespace engine {

namespace detail {
std::vector<Slot> g_slots(1);  // slot 0 is the null slot
namespace {
std::vector<uint32_t>& FreeSlots() {
  static std::vector<uint32_t> free;
  return free;
}
}  // namespace

void ThrowDeadRef(const std::type_info& type, bool null) {
  std::string handle = "Ref<" + TypeName(type) + ">";
  if (null)
    throw DeadRefError(handle + " is null: set it before use, or test it first (if (ref) ...)");
  throw DeadRefError(handle +
                     " used after its object was destroyed: test it first (if (ref) ...) " +
                     "or let go of it when the object is destroyed");
}
}  // namespace detail

std::string TypeName(const char* mangledName) {
  int status = 0;
  // __cxa_demangle returns malloc memory, hence std::free as the deleter. A name it cannot read is
  // returned unchanged.
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(mangledName, nullptr, nullptr, &status), std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangledName);
}

Object::Object() {
  auto& slots = detail::Slots();
  auto& free = detail::FreeSlots();
  // Reusing freed slots first means the table grows only when every slot but the null one is
  // taken.
  if (!free.empty()) {
    slot_ = free.back();
    free.pop_back();
  } else {
    slot_ = static_cast<uint32_t>(slots.size());
    slots.emplace_back();
  }
  slots[slot_].object = this;
}

Object::~Object() {
  auto& s = detail::Slots()[slot_];
  s.object = nullptr;
  // A handle that remembers generation 3 stops matching once the slot reads 4, even after a new
  // object moves in.
  ++s.generation;
  if (s.generation == 0) s.generation = 1;  // never match a zero (null) Ref
  detail::FreeSlots().push_back(slot_);
}

void Destroy(Object* object, float delay) {
  if (object) World::Get().Destroy(object, delay);
}

}  // namespace engine
