/*
 * Resolves node and behaviour references stored as JSON, and words the warnings for those that
 * fail. A reference is an object whose "ref" string is a path, read from a scene root when it
 * starts with a slash and from root_ otherwise. PathOf goes the other way, from a live node to a
 * path below root_. Lookups that fail give null, and the warnings carry owner_ and the field name.
 */
#include "engine/fields.h"

#include "engine/behaviour.h"
#include "engine/log.h"
#include "engine/node.h"

namespace engine {

// ---------------------------------------------------------------- fields

Fields::Fields(Json& data, bool reading, Node* root, std::string owner)
    : data_(data), reading_(reading), root_(root), owner_(std::move(owner)) {}

Node* Fields::ResolveNode(const Json& j, std::string_view name) {
  if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string()) {
    Mismatch(name);
    return nullptr;
  }
  std::string path = j["ref"].get<std::string>();
  Node* n = nullptr;
  // "/Canvas/Panel/Title" finds the first scene root named "Canvas", then "Panel/Title" below it;
  // "/Canvas" alone is that root. Without sceneRoots_ such a path stays unresolved.
  if (!path.empty() && path[0] == '/') {
    std::string_view rest = std::string_view(path).substr(1);
    size_t slash = rest.find('/');
    std::string_view first = rest.substr(0, slash);
    if (sceneRoots_)
      for (Node* r : *sceneRoots_)
        if (r->name() == first) {
          n = slash == std::string_view::npos ? r : r->Find(rest.substr(slash + 1));
          break;
        }
  } else {
    n = path.empty() ? root_ : (root_ ? root_->Find(path) : nullptr);
  }
  if (!n)
    Log::Warning(owner_ + "." + std::string(name) + ": no node '" + path + "' in the template");
  return n;
}

Behaviour* Fields::FindNamedBehaviour(Node* n, const Json& j) {
  if (!j.contains("type") || !j["type"].is_string()) return nullptr;
  std::string type = j["type"].get<std::string>();
  for (auto& b : n->behaviours())
    if (b->typeName() == type) return b.get();
  return nullptr;
}

std::string Fields::PathOf(const Node* n) const {
  std::string p;
  // The name of root_ is left out, so root_ itself gives an empty path, which ResolveNode reads as
  // root_ again.
  for (const Node* cur = n; cur && cur != root_; cur = cur->parent())
    p = p.empty() ? cur->name() : cur->name() + "/" + p;
  return p;
}

std::string Fields::PathOf(const Behaviour* b) const { return PathOf(b->node()); }

void Fields::Mismatch(std::string_view name) {
  Log::Warning(owner_ + "." + std::string(name) + ": value of the wrong type, kept the default");
}

void Fields::MissingBehaviour(const Json& j, std::string_view name) {
  Log::Warning(owner_ + "." + std::string(name) + ": node '" + j.value("ref", std::string()) +
               "' has no behaviour of the expected type");
}

}  // namespace engine
