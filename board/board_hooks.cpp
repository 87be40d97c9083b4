#include "board/board_hooks.h"

#include <map>

#include "engine/audio.h"
#include "engine/bundle.h"
#include "engine/canvas.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/paths.h"
#include "engine/scene.h"
#include "shell/game_panels.h"
#include "shell/game_ui_manager.h"
#include "ui/ui_manager.h"

namespace {
// Until the game's audio manager exists, board sounds play straight from the "audio" bundle on an
// effect source of their own that lives for the whole run.
void PlayFromAudioBundle(const std::string& sound) {
  // Clips stay for the run and are never torn down at exit (the audio device may be gone then).
  static auto* clips = new std::map<std::string, engine::AudioClipPtr>;
  static bool missing = false;
  static engine::Ref<engine::AudioSource> source;
  engine::AudioClipPtr& clip = (*clips)[sound];
  if (!clip && !missing) {
    auto bundle = engine::AssetBundle::LoadFromFile(engine::Paths::streamingAssetsPath() +
                                                    "/AssetBundle/Android/audio");
    missing = !bundle;  // the bundle's loader said why
    if (bundle) clip = bundle->LoadAudioClip("Assets/Audio/" + sound);
  }
  if (!clip) return;
  if (!source) {
    engine::Node* n = engine::Node::Create("BoardSounds");
    n->DontDestroyOnLoad();
    source = n->AddBehaviour<engine::AudioSource>();
  }
  source->PlayOneShot(clip);
}

BoardHooks Defaults() {
  BoardHooks h;
  h.playSound = PlayFromAudioBundle;
  // The game's panels open by type; until their templates exist the panel manager logs that.
  h.showRevive = [] {
    Pairo::UIManager::Instance().ShowPanel<Pairo::Panel_Revive>(panelLevel::Normal);
  };
  h.showWin = [] {
    Pairo::UIManager::Instance().ShowPanel<Pairo::Panel_GameOver>(panelLevel::Normal);
  };
  h.frameworkPanelOpen = [] {
    auto& panels = Lumo::UIManager::Instance();
    for (auto& [path, panel] : panels.GetAllPanel())
      if (panel) return true;
    if (engine::Canvas* alerts = panels.AlertCanvas())
      for (engine::Node* c : alerts->node()->children())
        if (c->activeSelf() && !c->IsDestroying()) return true;
    return false;
  };
  h.openPanels = [] { return Pairo::UIManager::Instance().OpenPanelNames(); };
  return h;
}
}  // namespace

BoardHooks& BoardHooks::Get() {
  static BoardHooks hooks = Defaults();
  return hooks;
}

void BoardHooks::Reset() { Get() = Defaults(); }
