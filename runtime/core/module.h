// runtime/core/module.h: engine modules (physics, audio, net, canvas, renderer) hook into the
// frame loop without the core knowing them. They register themselves; every Engine creates the
// registered ones, in order, and owns them.
//
//   RT_REGISTER_MODULE(Physics, 300, [](rt::Engine& e) { return std::make_unique<PhysicsModule>(e);
//   });
//
// Frame order (Engine::Frame; engine.cpp lists which module uses which hook):
//   input -> EarlyUpdate -> start pass -> fixed steps { FixedUpdate hooks, FixedStep } ->
//   start pass -> Update hooks -> LateUpdate -> routines, delayed calls -> tweens ->
//   AfterTweens -> end of frame (destroys, scene loads)
// The front renders after Frame returns.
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

namespace rt {

class Engine;

class Module {
 public:
  virtual ~Module() = default;
  virtual const char* name() const = 0;
  virtual void EarlyUpdate() {}
  virtual void FixedStep(float /*dt*/) {}
  virtual void LateUpdate() {}   // results here are seen by routines of the same frame
  virtual void AfterTweens() {}  // final transforms of the frame are known
  virtual void Shutdown() {}
};

using ModuleFactory = std::function<std::unique_ptr<Module>(Engine&)>;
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
