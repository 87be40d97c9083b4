#include "framework/scene_object.h"

#include <functional>

#include "framework/base_scene.h"
#include "framework/exception.h"
#include "framework/scene_controller.h"

namespace Norvane {

void SceneObject::Join(const std::shared_ptr<SceneObject>& obj, BaseScene* scene) {
  if (!scene) scene = SceneController::Instance().CurScene();
  if (!scene) throw NorvaneFrameworkException("A scene object needs a current scene");
  scene->Add(obj);
}

size_t SceneObject::GetHashCode() const { return std::hash<const SceneObject*>()(this); }

void SceneObject::Destroy(SceneObject* obj) {
  if (!obj || obj->m_destroyed || obj->destroying_) return;
  // The scene may hold the last reference; keep the object until this call is done.
  std::shared_ptr<SceneObject> keep = obj->weak_from_this().lock();
  obj->destroying_ = true;
  // Counted as destroyed even when OnDestroy fails: it has already left its scene.
  struct MarkDestroyed {
    SceneObject* obj;
    ~MarkDestroyed() { obj->m_destroyed = true; }
  } mark{obj};
  if (std::shared_ptr<BaseScene> scene = obj->scene_.lock()) scene->Remove(obj);
  obj->OnDestroy();
}

}  // namespace Norvane
