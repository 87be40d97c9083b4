// runtime/core/subsystem.h: how engine services (physics, audio, net, canvas, renderer) hook
// into the frame loop without the core knowing them.
//
// Frame order (Engine::Frame):
//   input -> EarlyUpdate -> start pass -> fixed steps { FixedUpdate hooks, FixedStep } ->
//   start pass -> Update hooks -> LateUpdate -> routines, delayed calls -> tweens ->
//   AfterTweens -> end of frame (destroys, scene loads) -> EndOfFrame
// The front renders after Frame returns.
#pragma once

#include <string>

namespace rt {

class Subsystem {
 public:
  virtual ~Subsystem() = default;
  virtual const char* name() const = 0;
  virtual void EarlyUpdate() {}
  virtual void FixedStep(float /*dt*/) {}
  virtual void LateUpdate() {}   // results here are seen by routines of the same frame
  virtual void AfterTweens() {}  // final transforms of the frame are known
  virtual void EndOfFrame() {}
  virtual void OnSceneUnloaded(const std::string& /*scene*/) {}
  virtual void Shutdown() {}
};

}  // namespace rt
