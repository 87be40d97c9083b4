// engine/scene.h: templates, scenes and scene switching.
//
// Rules:
// - Templates and scenes are JSON files in the resources folder ("Panel_New/Panel_Game" reads
//   "Panel_New/Panel_Game.json"). Parsed files are cached; `Resources::Load` answers null and logs
//   when a file is missing or malformed, and nothing is ever instantiated from a null template.
// - `Instantiate` builds the whole tree, adds the behaviours, reads their fields (references are
//   resolved against the new tree), then runs Awake/OnEnable in tree order.
// - `SceneManager::LoadScene` takes effect at the end of the frame: the unloaded notification,
//   the old scene's nodes destroyed (except survivors), the new scene built, the loaded
//   notification.
//
// Template format (a node):
//   {"name": "Panel", "active": true, "layer": "UI",
//    "position": [0,0,0], "rotation": [0,0,0,1] | "euler": [0,90,0], "scale": [1,1,1],
//    "rect": {"anchorMin": [0,0], "anchorMax": [1,1], "pivot": [0.5,0.5], "pos": [0,0], "size":
//    [0,0]}, "components": [{"type": "Lumo.UIPanelBase", "enabled": true, ...fields}], "children":
//    [ ...nodes ], "template": "Other/Template"   // optional: this node is an instance of another
//    template,
//                                   // with the members above overriding the instance's root
//   }
// A scene file: {"name": "GameScene", "roots": [ ...nodes ]}.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json.h"
#include "engine/math.h"

namespace engine {

class Node;

// A parsed template; shared, immutable once loaded.
class Template {
 public:
  explicit Template(std::string path, Json root) : path_(std::move(path)), root_(std::move(root)) {}
  const std::string& path() const { return path_; }
  const Json& root() const { return root_; }

 private:
  std::string path_;
  Json root_;
};
using TemplatePtr = std::shared_ptr<const Template>;

class Resources {
 public:
  // A template by resource path without extension; null when missing or malformed.
  static TemplatePtr Load(std::string_view path);
  // Raw bytes / text of a resource file by path with extension; nullopt when missing. Paths stay
  // inside the resources folder: an absolute path or one that climbs out with ".." is refused.
  static std::optional<std::string> LoadBytes(std::string_view pathWithExtension);
  static bool Exists(std::string_view pathWithExtension);
  // `path` ("a/./b/../c") as a plain path inside the resources folder ("a/c"); nullopt (and a
  // logged error) when it is empty, absolute, holds a NUL byte or climbs out of the folder.
  static std::optional<std::string> Inside(std::string_view path);
  // The resources folder on disk.
  static std::string Root();
  // Drops cached templates (tests and asset reloads).
  static void ClearCache();
  // Drops cached templates that nothing else holds any more.
  static void UnloadUnusedAssets();
};

// Builds a node tree from a template. Null when `tmpl` is null.
Node* Instantiate(const TemplatePtr& tmpl, Node* parent = nullptr);
Node* Instantiate(const TemplatePtr& tmpl, Vec3 position, Quat rotation, Node* parent = nullptr);
// Builds from JSON directly (the node format above); `origin` names it in messages.
Node* InstantiateJson(const Json& node, Node* parent, std::string_view origin);
// Builds the roots of a scene file; references starting with "/" may name other roots.
std::vector<Node*> InstantiateScene(const Json& roots, std::string_view origin);
// Writes a node tree in the template format (behaviours through their Reflect).
Json SaveTemplate(const Node* root);

class Scene {
 public:
  const std::string& name() const { return name_; }
  const std::vector<Node*>& roots() const { return roots_; }
  Node* FindRoot(std::string_view name) const;
  // Finds "Root/child/grandchild" from the scene's roots.
  Node* Find(std::string_view path) const;

 private:
  friend class World;
  std::string name_;
  std::vector<Node*> roots_;
};

// Finds a node from any root of the current scene or the survivors: "Canvas/Normal/Panel".
Node* FindNode(std::string_view path);

class SceneManager {
 public:
  using Listener = std::function<void(const std::string& sceneName)>;
  // Switches scene at the end of this frame. An unknown scene logs an error and changes nothing.
  static void LoadScene(std::string name);
  static Scene& current();
  static bool IsLoading();
  // Listeners live until removed; ids start at 1.
  static int AddLoadedListener(Listener l);
  static int AddUnloadedListener(Listener l);
  static void RemoveListener(int id);
};

}  // namespace engine
