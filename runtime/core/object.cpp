#include "engine/object.h"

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
}  // namespace detail

Object::Object() {
  auto& slots = detail::Slots();
  auto& free = detail::FreeSlots();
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
  ++s.generation;
  if (s.generation == 0) s.generation = 1;  // never match a zero (null) Ref
  detail::FreeSlots().push_back(slot_);
}

void Destroy(Object* object, float delay) {
  if (object) World::Get().Destroy(object, delay);
}

}  // namespace engine
