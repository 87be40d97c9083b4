// runtime/core/module.h: engine modules (physics, audio, net, canvas, renderer) register
// themselves; every Engine creates the registered ones, in order, and owns them.
//
//   RT_REGISTER_MODULE(Physics, 300, [](rt::Engine& e) { return std::make_unique<PhysicsModule>(e);
//   });
//
// Rules:
// - Orders: net 100, audio 200, bundles 250, physics 300, canvas 400, render 500, sdk 600.
//   Lower orders are called first in every frame phase and shut down last.
// - A module's library is linked whole (tessaro_link_whole) so its registration is kept.
// - Modules are made when the Engine is constructed (after the options are read) and destroyed
//   with it; a module must not touch the engine before that.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "runtime/core/subsystem.h"

namespace rt {

class Engine;

using ModuleFactory = std::function<std::unique_ptr<Subsystem>(Engine&)>;
bool RegisterModule(const char* name, int order, ModuleFactory factory);

struct ModuleEntry {
  const char* name;
  int order;
  ModuleFactory factory;
};
const std::vector<ModuleEntry>& RegisteredModules();  // sorted by order

}  // namespace rt

#define RT_MODULE_CAT2(a, b) a##b
#define RT_MODULE_CAT(a, b) RT_MODULE_CAT2(a, b)
#define RT_REGISTER_MODULE(Name, Order, Factory)             \
  static const bool RT_MODULE_CAT(rt_module_, __COUNTER__) = \
      ::rt::RegisterModule(#Name, Order, Factory)
