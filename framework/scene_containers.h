// framework/scene_containers.h: the containers a scene keeps its objects in.
#pragma once

#include "framework/index_container.h"
#include "framework/link_container.h"
#include "framework/scene_object.h"

namespace Norvane {

// Started objects of a scene, updated in slot order.
class UpdateContainer : public IndexContainer<SceneObject> {
 public:
  UpdateContainer() : IndexContainer(64) {}

 protected:
  void SetInnerIndex(SceneObject& obj, int32_t index) override { obj.m_innerUpdateIndex = index; }
  int32_t GetInnerIndex(const SceneObject& obj) const override { return obj.m_innerUpdateIndex; }
};

// Plain observers of a scene's commands.
class ObserverContainer : public IndexContainer<SceneObject> {
 public:
  ObserverContainer() : IndexContainer(64) {}

 protected:
  void SetInnerIndex(SceneObject& obj, int32_t index) override { obj.m_innerObserverIndex = index; }
  int32_t GetInnerIndex(const SceneObject& obj) const override { return obj.m_innerObserverIndex; }
};

// The observers attached to one chain point, in registration order.
class ChainContainer : public LinkContainer<SceneObject> {
 public:
  ~ChainContainer() override { Clear(); }

 protected:
  void SetInnerLinkNode(SceneObject& obj, Node* node) override { obj.m_node = node; }
  Node* GetInnerLinkNode(const SceneObject& obj) const override { return obj.m_node; }
};

}  // namespace Norvane
