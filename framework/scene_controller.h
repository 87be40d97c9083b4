// framework/scene_controller.h: the current logical scene, scene classes by name, scene switching.
//
//   SceneController::Instance().AttachScene("GameLoader");   // by the loader of each engine scene
//   SceneController::Instance().LoadScene<GameScene>();       // destroy this one, load the next
//
// Rules:
// - A scene class is known by its simple class name; GameLoader and GameScene are registered,
//   others with NORVANE_REGISTER_SCENE or SceneType::Register.
// - AttachScene makes a new scene current without loading anything; Init() follows from the
//   engine's scene-loaded notice. Anything that is not a scene class: "附加场景失败" in the
//   engine's error log, nothing changes.
// - LoadScene destroys the current scene (its routines stop) and loads the engine scene of the
//   same name at the end of the frame; when the engine unloads the old scene a new scene of the
//   class becomes current, and the loaded notice (after unreferenced templates are released)
//   calls its Init(). An engine scene that does not exist changes nothing.
// - A scene-unloaded notice that no LoadScene asked for changes nothing; a scene-loaded notice
//   initialises the current scene only once, so a load nobody asked for does not run Init again.
// - Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/registry.h"
#include "engine/routine.h"
#include "framework/base_scene.h"
#include "framework/type_name.h"

namespace Norvane {

// A scene class: its name and how to make one. Empty (false) when the class is not a scene.
struct SceneType {
  std::string name;
  std::function<std::shared_ptr<BaseScene>()> create;

  explicit operator bool() const { return static_cast<bool>(create); }

  template <class T>
  static SceneType Of() {
    SceneType t;
    t.name = SimpleTypeName<T>();
    if constexpr (std::is_base_of_v<BaseScene, T> && std::is_default_constructible_v<T>)
      t.create = [] { return std::static_pointer_cast<BaseScene>(std::make_shared<T>()); };
    return t;
  }
  // A registered class by name; empty when there is none.
  static SceneType Find(std::string_view name);
  // Registers (or replaces) a class under its name.
  static bool Register(SceneType type);
};

class ISceneController {
 public:
  virtual ~ISceneController() = default;
  virtual BaseScene* CurScene() const = 0;
  virtual void AttachScene(const SceneType& sceneType) = 0;
  virtual void LoadScene(const SceneType& sceneType) = 0;
  virtual std::shared_ptr<engine::AsyncOperation> LoadSceneAsync(const SceneType& sceneType) = 0;
};

class SceneController : public ISceneController {
 public:
  static SceneController& Instance();

  BaseScene* CurScene() const override { return curScene_.get(); }
  const std::shared_ptr<BaseScene>& CurSceneShared() const { return curScene_; }
  // The current scene as T when its name is T's simple name and it is a T; else null.
  template <class T>
  T* GetScene() const {
    if (!curScene_ || curScene_->SceneName() != SimpleTypeName<T>()) return nullptr;
    return dynamic_cast<T*>(curScene_.get());
  }

  void AttachScene(const SceneType& sceneType) override;
  void AttachScene(std::string_view name) { AttachScene(SceneType::Find(name)); }
  template <class T>
  void AttachScene() {
    AttachScene(SceneType::Of<T>());
  }

  void LoadScene(const SceneType& sceneType) override;
  void LoadScene(std::string_view name) { LoadScene(SceneType::Find(name)); }
  template <class T>
  void LoadScene() {
    LoadScene(SceneType::Of<T>());
  }
  // The same as LoadScene; the operation is done when the new engine scene has loaded (null
  // when nothing is loaded).
  std::shared_ptr<engine::AsyncOperation> LoadSceneAsync(const SceneType& sceneType) override;
  std::shared_ptr<engine::AsyncOperation> LoadSceneAsync(std::string_view name) {
    return LoadSceneAsync(SceneType::Find(name));
  }

  // The engine's notices (the controller listens to them itself).
  void OnSceneUnloaded(const std::string& sceneName);
  void OnSceneLoaded(const std::string& sceneName);

  // Forgets the current scene and any load under way (a new engine in the same process).
  void Reset();

 private:
  void SetCurrent(std::shared_ptr<BaseScene> scene);
  class LoadOperation;
  SceneController();
  bool RequestLoad(const SceneType& sceneType);
  void Subscribe();

  SceneType loadSceneType_;
  std::shared_ptr<BaseScene> curScene_;
  bool curSceneInitialised_ = false;
  std::vector<std::shared_ptr<LoadOperation>> pendingLoads_;
  int loadedListener_ = 0;
  int unloadedListener_ = 0;
};

}  // namespace Norvane

// Registers a scene class by its simple name, in the class's .cpp.
#define NORVANE_REGISTER_SCENE(Type)                                                        \
  static const bool ENGINE_REGISTER_BEHAVIOUR_CAT(norvane_scene_registered_, __COUNTER__) = \
      ::Norvane::SceneType::Register(::Norvane::SceneType::Of<Type>())
