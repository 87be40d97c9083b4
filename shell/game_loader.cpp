/*
 * Wires up an engine scene from Awake: it attaches the scene class of the same name, gives it a
 * routine host, makes the persistent managers if they are not there yet, installs the log helper
 * and destroys its own node. The order matters, because the routine host is stored on the current
 * scene, which the attach step sets.
 */
#include "shell/game_loader.h"

#include <functional>
#include <memory>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "framework/log.h"
#include "framework/routine_manager.h"
#include "framework/scene_controller.h"
#include "platform/notification_manager.h"
#include "services/object_pool_manager.h"
#include "shell/culture.h"
#include "shell/game_manager.h"

ENGINE_REGISTER_BEHAVIOUR(Lumo::GameLoader, "Lumo.GameLoader");

namespace Lumo {

namespace {
// Each step runs guarded: one that fails is logged and the loader goes on, so the log output is
// always installed and the loader always removed.
void Guarded(const char* step, const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("GameLoader ") + step + ": " + e.what());
  } catch (...) {
    engine::Log::Error(std::string("GameLoader ") + step + " failed");
  }
}
}  // namespace

void GameLoader::Awake() {
  const std::string sceneName = engine::SceneManager::current().name();
  engine::Log::Info("[Scene] GameLoader : " + sceneName);
  Guarded("attach scene", [&] { AttachSceneClass(sceneName); });
  Guarded("routine host", [&] { CreateRoutineHost(); });
  // GameManager marks its node as surviving scene loads, so the loader of a later scene finds it
  // here and makes no second set.
  if (!engine::FindNode("GameManager"))
    Guarded("persistent managers", [&] { CreatePersistentManagers(); });
  Guarded("log output", [] {
    Norvane::NorvaneFrameworkLog::SetLogHelper(std::make_shared<Norvane::DefaultLogHelper>());
  });
  engine::Destroy(node());
}

void GameLoader::AttachSceneClass(const std::string& sceneName) {
  Norvane::SceneType type = Norvane::SceneType::Find(sceneName);
  if (!type) {
    engine::Log::Error("没有找到" + sceneName + "类");
    return;
  }
  Norvane::SceneController::Instance().AttachScene(type);
}

void GameLoader::CreateRoutineHost() {
  Norvane::BaseScene* scene = Norvane::SceneController::Instance().CurScene();
  if (!scene) return;  // no scene class: nothing to host routines for
  // The host gets a node of its own in the current scene, and goes when that scene does.
  engine::Node* n = engine::Node::Create("SceneRoutine");
  scene->SetSceneRoutine(n->AddBehaviour<Norvane::SceneRoutineHost>());
}

// All these steps share one guard, so an exception in one skips those after it.
void GameLoader::CreatePersistentManagers() {
  engine::Node::Create("GameManager")->AddBehaviour<GameManager>();
  engine::Node* audio = engine::Node::Create("AudioManager");
  audio->DontDestroyOnLoad();
  // Added by its registered name; when no such behaviour is registered the node stays bare.
  if (engine::BehaviourRegistry::Has("Lumo.AudioManager")) audio->AddBehaviour("Lumo.AudioManager");
  Lumo::ObjectPoolManager::Instance().InitPoolManager();
  engine::Time::SetTargetFrameRate(120);
  Culture::ApplyThaiFix();
  NotificationManager::Instance().Init();
}

}  // namespace Lumo
