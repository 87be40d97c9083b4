/*
 * Wires the shell's managers to the scene and keeps them running. Start() hands each manager this
 * host before initialising it, so they can reach the scene references and the picture readers
 * here. From then on Update() and a one-second routine fire MainManager's registries, while
 * FixedUpdate() moves the camera through ToolsManager. Delays and downloads run as routines
 * started on this behaviour and take their inputs by value, so those outlive the call that began
 * them.
 */
#include "shell/main_host.h"

#include <algorithm>

#include "engine/audio.h"
#include "engine/fields.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/prefs.h"
#include "engine/registry.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/ui_graphics.h"
#include "engine/web.h"
#include "rewards/panel_game.h"
#include "shell/all_data_manager.h"
#include "shell/board_hooks_install.h"
#include "shell/game_ui_manager.h"
#include "shell/main_manager.h"
#include "shell/tools_manager.h"

ENGINE_REGISTER_BEHAVIOUR(MainHost, "MainHost");

// m_listAudio, m_renGet and m_renWin are not listed because Start() fills them.
void MainHost::Reflect(engine::Fields& f) {
  f("m_tranCanvas", m_tranCanvas);
  f("m_tranEffectGroup", m_tranEffectGroup);
  f("m_auFront", m_auFront);
  f("AudioNumber", AudioNumber);
  f("defaultHouseBgColor", defaultHouseBgColor);
  f("m_tranBg", m_tranBg);
  f("m_tranBoxGroup", m_tranBoxGroup);
}

void MainHost::WriteFirstLaunchPreferences() {
  // MyBest doubles as the first-launch mark: writing 1 makes later starts return here, so switches
  // the player has changed are not reset.
  if (engine::Prefs::GetInt("MyBest") > 0) return;
  engine::Prefs::SetInt("MyBest", 1);
  engine::Prefs::SetString("FMouseSwitch", "true");
  engine::Prefs::SetString("BGSoundSwitch", "true");
}

void MainHost::MakeAudioSources() {
  engine::AudioSource* front = m_auFront.get();
  if (!front || AudioNumber <= 0) return;
  // The front source's node is saved once and each copy is made from that template, as a child of
  // this node.
  engine::TemplatePtr copy = std::make_shared<engine::Template>(
      "MainHost audio source", engine::SaveTemplate(front->node()));
  for (int i = 0; i < AudioNumber; ++i)
    if (engine::Node* n = engine::Instantiate(copy, node()))
      m_listAudio.emplace_back(n->GetBehaviour<engine::AudioSource>());
}

void MainHost::MakeRenderTextures() {
  // A screen reporting 0 in either direction still gives a texture of at least 1 by 1.
  const int w = std::max(engine::Screen::width(), 1), h = std::max(engine::Screen::height(), 1);
  m_renGet = std::make_shared<engine::Texture>(w, h, true);
  m_renWin = std::make_shared<engine::Texture>(w, h, true);
}

void MainHost::Start() {
  WriteFirstLaunchPreferences();
  MakeAudioSources();
  MakeRenderTextures();
  MainManager& main = MainManager::Instance();
  main.Com = this;
  main.Init();
  // The delay handle joins the update registry, so the registries must be ready first.
  ToolsManager& tools = ToolsManager::Instance();
  // Com goes in before Init(), which copies it into the handles it makes.
  tools.Com = this;
  tools.Init();
  AllDataManager& data = *AllDataManager::Instance();
  data.SetComponent(this);
  data.Init();
  Pairo::UIManager& ui = Pairo::UIManager::Instance();
  ui.Com = this;
  ui.Init();
  InstallBoardHooks();
  ui.ShowPanel<Pairo::Panel_Game>(panelLevel::Normal);
  // The wait comes first, so the first one-second call is about a second after start, not during
  // it.
  StartRoutine([]() -> engine::Routine {
    for (;;) {
      co_await engine::WaitForSeconds{1.0f};
      MainManager::Instance().InvokeOneSecond();
    }
  }());
}

// ToolsManager's delays also count down here, through the update registry.
void MainHost::Update() { MainManager::Instance().InvokeUpdate(); }

void MainHost::FixedUpdate() { ToolsManager::Instance().FixedUpdata(); }

void MainHost::DelayOperation(float time, std::function<void()> callback) {
  if (time <= 0) {
    if (callback) callback();
    return;
  }
  // The values are passed as arguments, not captured: a coroutine keeps its parameters, but
  // captures would die with the temporary lambda.
  StartRoutine([](float wait, std::function<void()> cb) -> engine::Routine {
    float sum = 0;
    // Checked once a frame, so it ends on the first frame at or past the wait: with 0.05 and
    // frames of 0.02 the sums are 0.02, 0.04, 0.06, and the callback runs on the third.
    while (sum < wait) {
      co_await engine::NextFrame{};
      sum += engine::Time::unscaledDeltaTime();
    }
    if (cb) cb();
  }(time, std::move(callback)));
}

void MainHost::ReadNetImage(std::string pathf, std::function<void(engine::TexturePtr)> callback) {
  StartRoutine([](MainHost* host, std::string url,
                  std::function<void(engine::TexturePtr)> cb) -> engine::Routine {
    auto request = engine::WebRequest::Get(url, host);
    co_await request->Send();
    if (request->result() != engine::WebRequest::Result::Success) co_return;
    auto image = engine::DecodeImage(request->bytes(), url);
    if (image && cb) cb(engine::Texture::FromImage(std::move(*image), url));
  }(this, std::move(pathf), std::move(callback)));
}

void MainHost::ShowSavedPicture(const std::string& file, engine::RawImage* raw) {
  if (!raw) return;
  const std::string path = engine::Paths::persistentDataPath() + file;
  auto bytes = engine::files::ReadAll(path);
  // A missing file and undecodable bytes both end as an empty image and so share the default
  // picture.
  auto image = bytes ? engine::DecodeImage(*bytes, path) : std::nullopt;
  raw->SetTexture(image ? engine::Texture::FromImage(std::move(*image), path)
                        : engine::Texture::Load("Default/6666667.png"));
}

void MainHost::ReadWinPictrue(engine::RawImage* raw) { ShowSavedPicture("/Win.jpg", raw); }

void MainHost::ReadPictrue(int index, engine::RawImage* raw) {
  if (!raw) return;
  if (index <= 36) {
    const std::string builtIn = "LobbyPicture/house" + std::to_string(index) + ".png";
    engine::TexturePtr texture =
        engine::Resources::Exists(builtIn) ? engine::Texture::Load(builtIn) : nullptr;
    // A missing built-in picture clears the image and falls through to the saved one: index 12
    // tries "LobbyPicture/house12.png", then "/House12.jpg".
    raw->SetTexture(texture);
    if (texture) return;
  }
  ShowSavedPicture("/House" + std::to_string(index) + ".jpg", raw);
}

void MainHost::ReadNetImage2(std::string pathf, engine::Vec2 /*size*/, engine::RawImage* raw) {
  // Decoding gives the texture the picture's own size, as loading an image into a texture
  // always did, so the size asked for is only where such a texture would start.
  StartRoutine(
      [](MainHost* host, std::string url, engine::Ref<engine::RawImage> target) -> engine::Routine {
        auto request = engine::WebRequest::Get(url, host);
        co_await request->Send();
        if (request->result() != engine::WebRequest::Result::Success) {
          engine::Log::Error(request->error());
          co_return;
        }
        auto image = engine::DecodeImage(request->bytes(), url);
        if (!image) co_return;
        auto texture = engine::Texture::FromImage(std::move(*image), url);
        co_await engine::WaitForSeconds{0.01f};
        // The Ref is tested after the waits because the image may have been destroyed during the
        // download.
        if (target) target->SetTexture(texture);
        co_await engine::WaitForSeconds{0.01f};
        // Run after the swap, so the picture that was replaced can be freed if nothing else uses
        // it.
        engine::Resources::UnloadUnusedAssets();
      }(this, std::move(pathf), raw));
}
