// engine/pool.h: object pools by name ("CreateObj", "UIPool").
//
// Rules:
// - `Spawn` takes a despawned node of that template when one is left, else instantiates the
//   template; null (and a logged error) when the template is missing.
// - `Despawn` deactivates the node and keeps it under the pool's own node, which survives scene
//   loads. A node the pool did not spawn is destroyed instead (and a warning logged).
// - Pooled nodes destroyed by someone else are forgotten quietly.
#pragma once

#include <string>
#include <string_view>

#include "engine/math.h"

namespace engine {

class Node;

class Pool {
 public:
  virtual ~Pool() = default;
  virtual Node* Spawn(std::string_view templatePath, Vec3 position, Quat rotation,
                      Node* parent = nullptr) = 0;
  virtual Node* Spawn(std::string_view templatePath, Node* parent) = 0;
  virtual void Despawn(Node* node) = 0;
  virtual void Despawn(Node* node, float delay) = 0;
  virtual bool IsSpawned(const Node* node) const = 0;
  virtual int despawnedCount(std::string_view templatePath) const = 0;
  virtual void DespawnAll() = 0;
  virtual const std::string& name() const = 0;
};

class Pools {
 public:
  // The pool of that name, made on first use.
  static Pool& Get(std::string_view name);
  static bool Exists(std::string_view name);
};

}  // namespace engine
