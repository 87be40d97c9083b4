// Templates and scenes: loading JSON node trees, building them, writing them back, and
// switching scenes at the end of a frame.
#include "engine/scene.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "engine/behaviour.h"
#include "engine/fields.h"
#include "engine/layers.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/paths.h"
#include "engine/rect_transform.h"
#include "engine/registry.h"
#include "runtime/core/world.h"

namespace engine {

// ---------------------------------------------------------------- resources

namespace {
// Keys are the paths as callers gave them, without extension and not normalised, so "A/B" and
// "A//B" read the same file but fill two entries. std::less<> allows a lookup by string_view
// without making a string.
std::map<std::string, TemplatePtr, std::less<>>& Cache() {
  static std::map<std::string, TemplatePtr, std::less<>> cache;
  return cache;
}
}  // namespace

std::string Resources::Root() { return Paths::resourcesPath(); }

// Works on the text alone, keeping a stack of parts: "Scenes/./a/../b.json" becomes
// "Scenes/b.json", while "a/../../b" is refused because its second ".." finds the stack empty.
// Empty paths, absolute paths and paths with a NUL are refused before the loop.
std::optional<std::string> Resources::Inside(std::string_view path) {
  std::vector<std::string_view> parts;
  bool ok = !path.empty() && path.front() != '/' && path.find('\0') == std::string_view::npos;
  for (size_t start = 0; ok && start <= path.size();) {
    // At the last part find gives npos. Cut down to the size, it makes the next start pass the end
    // and stops the loop; npos + 1 would wrap to 0 and start over.
    size_t end = std::min(path.find('/', start), path.size());
    std::string_view part = path.substr(start, end - start);
    if (part == "..") {
      if (parts.empty())
        ok = false;  // climbs out of the folder
      else
        parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  // No parts left means the path names the folder itself, as "." or "a/.." do.
  if (!ok || parts.empty()) {
    std::string shown(path);
    std::replace(shown.begin(), shown.end(), '\0', '?');
    Log::Error("Resources: '" + shown + "' is not a path inside the resources folder; refused");
    return std::nullopt;
  }
  std::string out;
  for (std::string_view p : parts) {
    if (!out.empty()) out += '/';
    out += p;
  }
  return out;
}

std::optional<std::string> Resources::LoadBytes(std::string_view pathWithExtension) {
  auto inside = Inside(pathWithExtension);
  if (!inside) return std::nullopt;
  return files::ReadAll(Root() + "/" + *inside);
}

bool Resources::Exists(std::string_view pathWithExtension) {
  auto inside = Inside(pathWithExtension);
  return inside && files::Exists(Root() + "/" + *inside);
}

// Only successes are cached: a missing or malformed file is read and logged again at each call.
// The caller shares ownership with the cache, so a template outlives its cache entry for as long
// as someone holds it.
TemplatePtr Resources::Load(std::string_view path) {
  auto& cache = Cache();
  if (auto it = cache.find(path); it != cache.end()) return it->second;
  std::string file = std::string(path) + ".json";
  auto text = LoadBytes(file);
  if (!text) {
    Log::Error("Resources: template '" + std::string(path) + "' not found (" + Root() + "/" + file +
               ")");
    return nullptr;
  }
  // With the last argument false, a syntax error gives a discarded value instead of an exception.
  Json root = Json::parse(*text, nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    Log::Error("Resources: template '" + std::string(path) + "' is not a JSON object; check " +
               file);
    return nullptr;
  }
  auto t = std::make_shared<const Template>(std::string(path), std::move(root));
  cache.emplace(std::string(path), t);
  return t;
}

void Resources::ClearCache() { Cache().clear(); }

// A count of 1 means that the cache is the sole owner; templates held elsewhere stay cached.
void Resources::UnloadUnusedAssets() {
  std::erase_if(Cache(), [](const auto& kv) { return kv.second.use_count() == 1; });
}

// ---------------------------------------------------------------- building

namespace {

// A component whose fields wait until the nodes they may refer to exist. `data` points into the
// template's JSON, not at a copy. For an included template Build drops its own pointer on return,
// so the cache entry has to stay until ReadFields is done.
struct PendingFields {
  Ref<Behaviour> behaviour;
  const Json* data;
  Ref<Node> root;
};

void WarnUnknownTypeOnce(const std::string& type, std::string_view origin) {
  static std::set<std::string> warned;
  if (warned.insert(type).second)
    Log::Warning("Templates: component type '" + type + "' is not registered (first seen in " +
                 std::string(origin) + "); skipped");
}

// Numbers are clamped to 0..31, so 40 gives 31 and -3 gives 0. An unknown name falls through to
// layer 0.
int ReadLayer(const Json& j) {
  if (j.is_number_integer()) return std::clamp(j.get<int>(), 0, 31);
  if (j.is_string()) {
    int l = Layers::NameToLayer(j.get<std::string>());
    if (l >= 0) return l;
    Log::Warning("Templates: unknown layer '" + j.get<std::string>() + "'; using Default");
  }
  return 0;
}

// Deeper node trees than this are refused: building is recursive, and no real template is
// anywhere near it.
constexpr int kMaxTreeDepth = 256;

// A member of the wrong JSON type keeps the default and names the file, node and member.
void WrongType(std::string_view origin, const Node* n, std::string_view member,
               std::string_view wanted) {
  Log::Warning("Templates: " + std::string(origin) + ": node '" + (n ? n->name() : "?") +
               "' member '" + std::string(member) + "' must be " + std::string(wanted) +
               "; kept the default");
}

bool IsNumbers(const Json& j, size_t min, size_t max) {
  if (!j.is_array() || j.size() < min || j.size() > max) return false;
  for (const Json& e : j)
    if (!e.is_number()) return false;
  return true;
}

// Touches only the members that `j` has. Build relies on this for included templates: if the inner
// root sets position [1, 2, 3] and scale 2, and the including node gives only position [0, 0, 0],
// the node ends at the origin with scale 2.
void ApplyNodeMembers(Node* n, const Json& j, std::string_view origin) {
  // Gives null both for an absent member and for one of the wrong type; only the second is logged.
  auto member = [&](const char* name, auto&& valid, const char* wanted) -> const Json* {
    auto it = j.find(name);
    if (it == j.end()) return nullptr;
    if (valid(*it)) return &*it;
    WrongType(origin, n, name, wanted);
    return nullptr;
  };
  auto isString = [](const Json& v) { return v.is_string(); };
  auto isBool = [](const Json& v) { return v.is_boolean(); };
  auto isVec3 = [](const Json& v) { return IsNumbers(v, 3, 3); };
  if (auto* v = member("name", isString, "a string")) n->SetName(v->get<std::string>());
  if (auto* v = member("active", isBool, "true or false")) n->SetActive(v->get<bool>());
  if (auto* v = member(
          "layer", [](const Json& l) { return l.is_number_integer() || l.is_string(); },
          "a layer name or number"))
    n->SetLayer(ReadLayer(*v));
  if (auto* v = member("position", isVec3, "[x, y, z]")) n->SetLocalPosition(v->get<Vec3>());
  if (auto* v = member(
          "rotation", [](const Json& q) { return IsNumbers(q, 4, 4); }, "[x, y, z, w]"))
    n->SetLocalRotation(v->get<Quat>());
  // Read after "rotation", so "euler" wins when a node has both.
  if (auto* v = member("euler", isVec3, "[x, y, z]"))
    n->SetLocalRotation(Quat::Euler(v->get<Vec3>()));
  if (auto* v = member(
          "scale", [](const Json& k) { return k.is_number() || IsNumbers(k, 3, 3); },
          "a number or [x, y, z]")) {
    if (v->is_number()) {
      float k = detail::ToFloat(*v, 1);
      n->SetLocalScale({k, k, k});
    } else {
      n->SetLocalScale(v->get<Vec3>());
    }
  }
  if (auto* v = member(
          "rect", [](const Json& r) { return r.is_object(); }, "an object")) {
    RectTransform& r = n->EnsureRect();
    const Json& rj = *v;
    auto vec2 = [&](const char* name, Vec2& out) {
      auto it = rj.find(name);
      if (it == rj.end()) return;
      if (IsNumbers(*it, 2, 2))
        out = it->get<Vec2>();
      else
        WrongType(origin, n, std::string("rect.") + name, "[x, y]");
    };
    vec2("anchorMin", r.anchorMin);
    vec2("anchorMax", r.anchorMax);
    vec2("pivot", r.pivot);
    vec2("pos", r.anchoredPosition);
    vec2("size", r.sizeDelta);
    // vec2 writes straight into the fields, so Touch comes once, after the last of them.
    r.Touch();
  }
}

// Builds in two passes. Build makes the nodes, attaches the components and queues their fields;
// ReadFields then fills them in, when a reference can reach nodes that come later in the JSON.
// Callers keep the roots detached until both are done, then activate them.
class Builder {
 public:
  explicit Builder(std::string_view origin) : origin_(origin) {}

  // Builds `j` under `parent` (null: a detached root). `refRoot` resolves this tree's references.
  Node* Build(const Json& j, Node* parent, Node* refRoot, int depth) {
    if (!j.is_object()) {
      Log::Error("Templates: a node in " + origin_ + " is not a JSON object; skipped");
      return nullptr;
    }
    // Depth 256 still builds, 257 does not. Including a template costs a level too: if A has a
    // child that includes A, the child is at depth 1 and the inner root at 2, so each round adds
    // two. Only the branch that is too deep is left out; the nodes above it remain.
    if (depth > kMaxTreeDepth) {
      Log::Error("Templates: " + origin_ + " nests nodes more than " +
                 std::to_string(kMaxTreeDepth) + " deep (a template includes itself?); skipped");
      failed_ = true;
      return nullptr;
    }
    Node* n = nullptr;
    // The inner template's root becomes this very node, and the members, components and children
    // of `j` are then added on top. If the inner template cannot be loaded, the node is dropped
    // along with its children.
    if (auto it = j.find("template"); it != j.end() && it->is_string()) {
      TemplatePtr inner = Resources::Load(it->get<std::string>());
      if (!inner) return nullptr;
      // The null refRoot makes the inner root the reference root of its own components, so an
      // included template resolves its references the same way wherever it is used. Components
      // added by the including node keep the outer root.
      n = Build(inner->root(), parent, nullptr, depth + 1);
      if (!n) return nullptr;
    } else {
      n = World::Get().NewNode("Node");
      if (parent) n->SetParent(parent, false);
    }
    if (!refRoot) refRoot = n;
    ApplyNodeMembers(n, j, origin_);
    if (auto it = j.find("components"); it != j.end() && it->is_array()) {
      for (const Json& c : *it) {
        auto typeIt = c.is_object() ? c.find("type") : c.end();
        // An entry that is not an object, or has no string "type", leaves this empty and is
        // reported as "(none)".
        std::string type = c.is_object() && typeIt != c.end() && typeIt->is_string()
                               ? typeIt->get<std::string>()
                               : std::string();
        if (c.is_object() && typeIt != c.end() && !typeIt->is_string())
          WrongType(origin_, n, "components[].type", "a string");
        auto b = BehaviourRegistry::Create(type);
        if (!b) {
          WarnUnknownTypeOnce(type.empty() ? std::string("(none)") : type, origin_);
          continue;
        }
        if (auto e = c.find("enabled"); e != c.end() && e->is_boolean() && !e->get<bool>())
          b->SetEnabled(false);  // not attached yet: only the flag changes
        // Taken before the move, which leaves `b` empty.
        Behaviour* raw = b.get();
        World::Get().AttachBehaviour(n, std::move(b));
        pending_.push_back({raw, &c, refRoot});
      }
    }
    // Children share this tree's refRoot. A child that fails returns null and is simply missing;
    // its siblings are still built.
    if (auto it = j.find("children"); it != j.end() && it->is_array())
      for (const Json& c : *it) Build(c, n, refRoot, depth + 1);
    return n;
  }
  // True when part of the tree was refused for its depth.
  bool failed() const { return failed_; }

  // Runs in build order: an included template's components come before those the including node
  // adds, and a node's own before its children's. Fields is also the writer in SaveNode, hence its
  // mutable Json; the `true` passed here selects reading.
  void ReadFields(const std::vector<Node*>* sceneRoots = nullptr) {
    for (auto& p : pending_) {
      Behaviour* b = p.behaviour.get();
      if (!b) continue;
      // A Reflect that throws is reported and the loop goes on, so one bad component does not keep
      // the others from getting their fields.
      try {
        // Messages name the file as well as the component: "Things/House: Test.Door.speed".
        Fields f(const_cast<Json&>(*p.data), true, p.root.get(), origin_ + ": " + b->typeName());
        f.SetSceneRoots(sceneRoots);
        b->Reflect(f);
      } catch (...) {
        World::ReportException(b, "Reflect");
      }
    }
  }

 private:
  std::string origin_;
  std::vector<PendingFields> pending_;
  bool failed_ = false;
};

// The last step, to be called after ReadFields: activation wakes the behaviours, which should find
// their fields filled in.
Node* Finish(Node* root, Node* parent, bool worldPositionStays = false) {
  if (parent) {
    root->SetParent(parent, worldPositionStays);  // attaching activates the tree
  } else {
    World::Get().AddRoot(root);
    World::Get().ActivateTree(root);
  }
  return root;
}

}  // namespace

// Checks a scene's roots before anything of the current scene is torn down: every node an
// object, no tree deeper than the builder takes (templates it includes counted in). False, with
// one logged error naming the scene, when the scene cannot be built.
bool CheckSceneRoots(const Json& roots, std::string_view origin) {
  auto refuse = [&](const std::string& why) {
    Log::Error("LoadScene: " + std::string(origin) + " cannot be built: " + why);
    return false;
  };
  if (!roots.is_array()) return refuse("\"roots\" is not a list of nodes");
  // A walk with a stack of our own; inner templates are walked where they are included.
  std::vector<std::pair<const Json*, int>> stack;
  for (const Json& r : roots) stack.emplace_back(&r, 0);
  std::vector<TemplatePtr> held;  // keeps inner templates alive during the walk
  size_t walked = 0;
  while (!stack.empty()) {
    auto [j, depth] = stack.back();
    stack.pop_back();
    if (!j->is_object()) return refuse("a node is not a JSON object");
    if (depth > kMaxTreeDepth)
      return refuse("nodes nest more than " + std::to_string(kMaxTreeDepth) + " deep");
    // The depth limit does not bound the total. In a chain of 21 templates where each has two
    // children including the next, the last level alone has 2^20 inner roots, at a depth of just
    // 40.
    if (++walked > (size_t(1) << 20)) return refuse("more than a million nodes");
    // An inner template that fails to load does not refuse the scene; Build will leave that node
    // out.
    if (auto it = j->find("template"); it != j->end() && it->is_string())
      if (TemplatePtr inner = Resources::Load(it->get<std::string>())) {
        // Counts depth as Build does, one level for an include and one for a child, so both agree
        // on what is too deep.
        stack.emplace_back(&inner->root(), depth + 1);
        held.push_back(std::move(inner));
      }
    if (auto it = j->find("children"); it != j->end()) {
      if (!it->is_array()) return refuse("\"children\" is not a list");
      for (const Json& c : *it) stack.emplace_back(&c, depth + 1);
    }
  }
  return true;
}

// The result keeps the order of the JSON list but can be shorter, since roots that could not be
// built are left out.
std::vector<Node*> InstantiateScene(const Json& roots, std::string_view origin) {
  // All roots are built before any field is read, so references may cross roots; then they
  // join the scene and wake up in order.
  Builder b(origin);
  std::vector<Node*> built;
  if (roots.is_array())
    for (const Json& j : roots)
      if (Node* n = b.Build(j, nullptr, nullptr, 0)) built.push_back(n);
  b.ReadFields(&built);
  // Every root is in the scene before the first wakes, so Awake can find any of them.
  for (Node* n : built) World::Get().AddRoot(n);
  for (Node* n : built) World::Get().ActivateTree(n);
  return built;
}

// The tree is built detached even when there is a parent, because attaching it to the parent would
// activate it before its fields are read. `node` must stay alive through the call, as the queued
// fields point into it.
Node* InstantiateJson(const Json& node, Node* parent, std::string_view origin) {
  Builder b(origin);
  Node* root = b.Build(node, nullptr, nullptr, 0);
  if (!root) return nullptr;
  b.ReadFields();
  return Finish(root, parent);
}

Node* Instantiate(const TemplatePtr& tmpl, Node* parent) {
  if (!tmpl) {
    Log::Error("Instantiate: the template is null; nothing was made");
    return nullptr;
  }
  return InstantiateJson(tmpl->root(), parent, tmpl->path());
}

// `position` and `rotation` are in world space and replace what the template gave its root; the
// root's scale is kept.
Node* Instantiate(const TemplatePtr& tmpl, Vec3 position, Quat rotation, Node* parent) {
  if (!tmpl) {
    Log::Error("Instantiate: the template is null; nothing was made");
    return nullptr;
  }
  Builder b(tmpl->path());
  Node* root = b.Build(tmpl->root(), nullptr, nullptr, 0);
  if (!root) return nullptr;
  b.ReadFields();
  // Detached, local is world: place it first so Awake already sees where it is.
  root->SetLocalPosition(position);
  root->SetLocalRotation(rotation);
  // Passing true keeps the world pose while attaching: with position x = 3 under an unrotated,
  // unscaled parent at x = 10, the root ends with local x = -7.
  return Finish(root, parent, true);
}

// ---------------------------------------------------------------- saving

namespace {
// Writes the members that ApplyNodeMembers reads, leaving out those at their defaults, so a plain
// node at the origin saves little more than its name. Included templates are written out in full
// as ordinary nodes, and a rotation read from "euler" is saved as a quaternion.
Json SaveNode(const Node* n, Node* root) {
  Json j = Json::object();
  j["name"] = n->name();
  if (!n->activeSelf()) j["active"] = false;
  if (n->layer() != 0) {
    std::string ln = Layers::LayerToName(n->layer());
    // A layer without a name is saved by number; ReadLayer takes both forms.
    j["layer"] = ln.empty() ? Json(n->layer()) : Json(ln);
  }
  if (n->localPosition() != Vec3{}) j["position"] = n->localPosition();
  if (n->localRotation() != Quat{}) j["rotation"] = n->localRotation();
  if (n->localScale() != Vec3::One()) j["scale"] = n->localScale();
  if (const RectTransform* r = n->rect()) {
    j["rect"] = {{"anchorMin", r->anchorMin},
                 {"anchorMax", r->anchorMax},
                 {"pivot", r->pivot},
                 {"pos", r->anchoredPosition},
                 {"size", r->sizeDelta}};
  }
  Json comps = Json::array();
  for (auto& b : n->behaviours()) {
    Json c = Json::object();
    c["type"] = b->typeName();
    if (!b->enabled()) c["enabled"] = false;
    Fields f(c, false, root, b->typeName());
    // The same Reflect serves loading and saving, here writing into `c` beside "type" and
    // "enabled". It has to run before `c` is moved into the list.
    b->Reflect(f);
    comps.push_back(std::move(c));
  }
  if (!comps.empty()) j["components"] = std::move(comps);
  if (n->childCount() > 0) {
    Json kids = Json::array();
    for (Node* c : n->children()) kids.push_back(SaveNode(c, root));
    j["children"] = std::move(kids);
  }
  return j;
}
}  // namespace

// A null root gives a null Json. The cast is there because Fields takes the reference root as a
// mutable node.
Json SaveTemplate(const Node* root) {
  return root ? SaveNode(root, const_cast<Node*>(root)) : Json();
}

// ---------------------------------------------------------------- scenes

Node* Scene::FindRoot(std::string_view name) const {
  for (Node* r : roots_)
    if (r->name() == name) return r;
  return nullptr;
}

// "House/Door/Knob" looks for a root "House", then for "Door/Knob" below it. Without a slash the
// root itself is the answer. Of several roots with the same name, only the first is searched.
Node* Scene::Find(std::string_view path) const {
  size_t slash = path.find('/');
  Node* r = FindRoot(path.substr(0, slash));
  if (!r || slash == std::string_view::npos) return r;
  return r->Find(path.substr(slash + 1));
}

// The current scene goes first, then the survivors. If a survivor has the right name but not the
// rest of the path, the search moves on to the next one.
Node* FindNode(std::string_view path) {
  World& w = World::Get();
  if (Node* n = w.scene().Find(path)) return n;
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (Node* s : w.survivors())
    if (s->name() == first) {
      if (slash == std::string_view::npos) return s;
      if (Node* n = s->Find(path.substr(slash + 1))) return n;
    }
  return nullptr;
}

void SceneManager::LoadScene(std::string name) { World::Get().RequestSceneLoad(std::move(name)); }
Scene& SceneManager::current() { return World::Get().scene(); }
bool SceneManager::IsLoading() { return World::Get().sceneLoadPending(); }
int SceneManager::AddLoadedListener(Listener l) {
  return World::Get().AddSceneListener(true, std::move(l));
}
int SceneManager::AddUnloadedListener(Listener l) {
  return World::Get().AddSceneListener(false, std::move(l));
}
void SceneManager::RemoveListener(int id) { World::Get().RemoveSceneListener(id); }

// ---------------------------------------------------------------- scene loads

static std::string ScenePath(const std::string& name) { return "Scenes/" + name; }

// Only notes the name; FlushSceneLoad does the switch. A missing scene leaves an earlier request
// in place, and a valid one replaces it, so the last valid request wins.
void World::RequestSceneLoad(std::string name) {
  if (!Resources::Exists(ScenePath(name) + ".json")) {
    Log::Error("LoadScene: scene '" + name + "' not found (looked for Resources/" +
               ScenePath(name) + ".json)");
    return;
  }
  pendingScene_ = std::move(name);
}

void World::FlushSceneLoad() {
  if (pendingScene_.empty()) return;
  std::string name;
  // Emptied before any listener or Awake runs, so a load they request is kept for the next flush.
  // A load that fails below is not tried again.
  name.swap(pendingScene_);
  TemplatePtr tmpl = Resources::Load(ScenePath(name));
  if (!tmpl) return;  // Resources logged why
  // A scene that cannot be built is not entered: the current one stays as it is.
  const Json& data = tmpl->root();
  static const Json kNoRoots = Json::array();
  auto rootsIt = data.find("roots");
  // A scene file without "roots" is a valid, empty scene. The static array gives the reference
  // something lasting to bind to.
  const Json& newRoots = rootsIt != data.end() ? *rootsIt : kNoRoots;
  if (!CheckSceneRoots(newRoots, tmpl->path())) return;
  std::string old = scene_.name_;
  // Walks a copy, because a listener may add or remove listeners while it runs. One removed during
  // the walk is still called this time.
  std::vector<SceneListener> listeners = sceneListeners_;
  if (!old.empty())
    for (auto& l : listeners)
      if (!l.loaded) {
        try {
          l.fn(old);
        } catch (...) {
          ReportException("sceneUnloaded listener");
        }
      }
  // Also a copy, as destroying nodes can change the scene's own list. The flush right after clears
  // the old roots before any new node is built.
  std::vector<Node*> roots = scene_.roots_;
  for (Node* r : roots) Destroy(r, 0);
  FlushDestroys();
  // Set before the new roots wake, so that their Awake already sees the new scene's name.
  scene_.name_ = name;
  InstantiateScene(newRoots, tmpl->path());
  // Copied afresh, so listeners that the new scene's behaviours added while waking hear of this
  // load too.
  listeners = sceneListeners_;
  for (auto& l : listeners)
    if (l.loaded) {
      try {
        l.fn(name);
      } catch (...) {
        ReportException("sceneLoaded listener");
      }
    }
}

// Both kinds of listener share one list and one counter, so an id alone is enough to remove
// either.
int World::AddSceneListener(bool loaded, SceneManager::Listener l) {
  int id = nextListenerId_++;
  sceneListeners_.push_back({id, loaded, std::move(l)});
  return id;
}

void World::RemoveSceneListener(int id) {
  std::erase_if(sceneListeners_, [id](const SceneListener& l) { return l.id == id; });
}

}  // namespace engine
