// engine/registry.h: behaviours registered by the type name that templates and scenes use.
//
//   ENGINE_REGISTER_BEHAVIOUR(HighLightObj, "HighLightObj");   // in the behaviour's .cpp
//
// Rules:
// - Registration happens at static initialisation and touches nothing but the registry itself.
// - Libraries holding registered behaviours are linked whole (see tessaro_link_whole in CMake),
//   so a registration is never dropped by the linker.
// - Registering a name twice keeps the first and logs a warning.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Behaviour;

class BehaviourRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Behaviour>()>;
  static bool Register(std::string name, Factory factory);
  // A new behaviour of that name (its typeName() answers the name), or null when unknown.
  static std::unique_ptr<Behaviour> Create(std::string_view name);
  static bool Has(std::string_view name);
  static std::vector<std::string> Names();
};

}  // namespace engine

#define ENGINE_REGISTER_BEHAVIOUR_CAT2(a, b) a##b
#define ENGINE_REGISTER_BEHAVIOUR_CAT(a, b) ENGINE_REGISTER_BEHAVIOUR_CAT2(a, b)
#define ENGINE_REGISTER_BEHAVIOUR(Type, Name)                                        \
  static const bool ENGINE_REGISTER_BEHAVIOUR_CAT(engine_registered_, __COUNTER__) = \
      ::engine::BehaviourRegistry::Register(Name, [] { return std::make_unique<Type>(); })
