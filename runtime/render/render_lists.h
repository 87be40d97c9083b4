// runtime/render/render_lists.h: the enabled cameras, meshes, lights, environments and outlines
// in the order they were enabled. Behaviours add themselves in OnEnable and leave in OnDisable.
#pragma once

#include <algorithm>
#include <vector>

namespace engine {
class Camera;
class MeshRenderer;
class Light;
class Environment;
class OutlineHighlight;
}  // namespace engine

namespace rt {

template <class T>
class EnabledList {
 public:
  void Add(T* item) {
    if (std::find(items_.begin(), items_.end(), item) == items_.end()) items_.push_back(item);
    ++version_;
  }
  void Remove(T* item) {
    items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
    ++version_;
  }
  const std::vector<T*>& items() const { return items_; }
  unsigned version() const { return version_; }

 private:
  std::vector<T*> items_;
  unsigned version_ = 0;
};

EnabledList<engine::Camera>& EnabledCameras();
EnabledList<engine::MeshRenderer>& EnabledMeshes();
EnabledList<engine::Light>& EnabledLights();
EnabledList<engine::Environment>& EnabledEnvironments();
EnabledList<engine::OutlineHighlight>& EnabledOutlines();

}  // namespace rt
