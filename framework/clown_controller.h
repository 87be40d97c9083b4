// framework/clown_controller.h: runs clowns one by one in a uniform scene.
//
// Each update the controller walks the clowns handed to Run (a copy taken at the start: clowns
// handed over meanwhile wait for the next update), starts those not yet running, and removes
// and destroys those that have completed.
#pragma once

#include <memory>
#include <vector>

#include "framework/clown.h"

namespace Norvane {

class IClownController {
 public:
  virtual ~IClownController() = default;
  virtual bool IsEmpty() const = 0;
  virtual void Run(ClownPtr clown) = 0;
};

class ClownController : public SceneObject, public IClownController {
 public:
  // The controller of the current uniform scene, or null.
  static ClownController* Instance() { return instance_.get(); }
  static void SetInstance(std::shared_ptr<ClownController> controller) {
    instance_ = std::move(controller);
  }
  // The controller, or null after logging that `action` needs one.
  static ClownController* Require(const char* action);

  bool IsEmpty() const override { return clownList.empty(); }
  // Appends without a duplicate check.
  void Run(ClownPtr clown) override;
  void Update() override;
  // Takes the first entry of `clown` out of the list, if there is one.
  void Forget(const IClown* clown);
  size_t Count() const { return clownList.size(); }

 private:
  static inline std::shared_ptr<ClownController> instance_;
  std::vector<ClownPtr> clownList;
};

}  // namespace Norvane
