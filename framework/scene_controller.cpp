#include "framework/scene_controller.h"

#include <map>

#include "engine/log.h"
#include "engine/scene.h"
#include "framework/uniform_scene.h"

namespace Norvane {
namespace {

std::map<std::string, SceneType, std::less<>>& SceneTypes() {
  static std::map<std::string, SceneType, std::less<>> types = [] {
    std::map<std::string, SceneType, std::less<>> t;
    for (SceneType s : {SceneType::Of<GameLoader>(), SceneType::Of<GameScene>()}) t[s.name] = s;
    return t;
  }();
  return types;
}

}  // namespace

SceneType SceneType::Find(std::string_view name) {
  auto& types = SceneTypes();
  auto it = types.find(name);
  if (it != types.end()) return it->second;
  SceneType unknown;
  unknown.name = name;
  return unknown;
}

bool SceneType::Register(SceneType type) {
  if (!type) return false;
  SceneTypes()[type.name] = std::move(type);
  return true;
}

class SceneController::LoadOperation : public engine::AsyncOperation {
 public:
  explicit LoadOperation(std::string sceneName) : name(std::move(sceneName)) {}
  bool isDone() const override { return done; }
  std::string name;
  bool done = false;
};

SceneController& SceneController::Instance() {
  static SceneController instance;
  return instance;
}

SceneController::SceneController() { Subscribe(); }

void SceneController::Subscribe() {
  // The engine drops its listeners when it is reset (tests run one engine after another), so
  // they are renewed whenever a scene is attached or loaded.
  if (loadedListener_) engine::SceneManager::RemoveListener(loadedListener_);
  if (unloadedListener_) engine::SceneManager::RemoveListener(unloadedListener_);
  loadedListener_ = engine::SceneManager::AddLoadedListener(
      [this](const std::string& name) { OnSceneLoaded(name); });
  unloadedListener_ = engine::SceneManager::AddUnloadedListener(
      [this](const std::string& name) { OnSceneUnloaded(name); });
}

void SceneController::AttachScene(const SceneType& sceneType) {
  if (!sceneType) {
    engine::Log::Error("附加场景失败");
    return;
  }
  Subscribe();
  SetCurrent(sceneType.create());
}

void SceneController::SetCurrent(std::shared_ptr<BaseScene> scene) {
  curScene_ = std::move(scene);
  curSceneInitialised_ = false;
}

void SceneController::Reset() {
  curScene_.reset();
  curSceneInitialised_ = false;
  loadSceneType_ = {};
  pendingLoads_.clear();
}

bool SceneController::RequestLoad(const SceneType& sceneType) {
  if (!sceneType) {
    engine::Log::Error("附加场景失败");
    return false;
  }
  Subscribe();
  engine::SceneManager::LoadScene(sceneType.name);
  // A scene the engine does not have is logged there; the current scene then stays as it is.
  if (!engine::SceneManager::IsLoading()) return false;
  loadSceneType_ = sceneType;
  if (curScene_) curScene_->Destroy();
  return true;
}

void SceneController::LoadScene(const SceneType& sceneType) { RequestLoad(sceneType); }

std::shared_ptr<engine::AsyncOperation> SceneController::LoadSceneAsync(
    const SceneType& sceneType) {
  if (!RequestLoad(sceneType)) return nullptr;
  auto op = std::make_shared<LoadOperation>(sceneType.name);
  pendingLoads_.push_back(op);
  return op;
}

void SceneController::OnSceneUnloaded(const std::string& /*sceneName*/) {
  if (!loadSceneType_) return;
  SceneType type = std::move(loadSceneType_);
  loadSceneType_ = {};
  SetCurrent(type.create());
}

void SceneController::OnSceneLoaded(const std::string& sceneName) {
  engine::Resources::UnloadUnusedAssets();
  std::erase_if(pendingLoads_, [&](const std::shared_ptr<LoadOperation>& op) {
    if (op->name != sceneName) return false;
    op->done = true;
    return true;
  });
  // Only a scene that was just made (attached by the scene's loader or by a requested load) is
  // initialised; an engine load that nobody asked for leaves the running scene as it is.
  if (!curScene_ || curSceneInitialised_) return;
  curSceneInitialised_ = true;
  curScene_->Init();
}

}  // namespace Norvane
