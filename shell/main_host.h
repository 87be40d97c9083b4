// shell/main_host.h: the game scene's central behaviour.
//
// Before its first frame it writes the first-launch preferences, initialises the shell's
// managers in a fixed order, installs the board's hooks and opens the HUD; then it is the
// shell's clock: the update registry every frame, the one-second registry every second of game
// time.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/node.h"
#include "engine/texture.h"

namespace engine {
class AudioSource;
class RawImage;
}  // namespace engine

class MainHost : public engine::Behaviour {
 public:
  // Scene references.
  engine::Ref<engine::Node> m_tranCanvas;       // children "Normal", "Window", "Tips"
  engine::Ref<engine::Node> m_tranEffectGroup;  // default parent of effects
  engine::Ref<engine::AudioSource> m_auFront;   // template of the extra audio sources
  int AudioNumber = 0;
  std::vector<engine::Color> defaultHouseBgColor;
  std::vector<engine::Ref<engine::AudioSource>> m_listAudio;
  // Carried for the panels and handles that use them.
  engine::Ref<engine::Node> m_tranBg, m_tranBoxGroup;
  // Screenshot targets of the picture handle, made at start at the screen's size.
  engine::TexturePtr m_renGet, m_renWin;

  void Reflect(engine::Fields& f) override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;

  // Calls `callback` once `time` seconds of unscaled time have passed; at once when time <= 0.
  void DelayOperation(float time, std::function<void()> callback);
  // Fetches `pathf`; on success calls `callback` with the decoded texture, on error nothing.
  void ReadNetImage(std::string pathf, std::function<void(engine::TexturePtr)> callback);

  // Saved pictures into a raw image: the win screenshot, and house `index` (the built-in picture
  // "LobbyPicture/house<index>" for index <= 36, else the screenshot "/House<index>.jpg"). They
  // are files of the writable folder, read straight from disk; a missing or unreadable one
  // shows "Default/6666667". Nothing happens when `raw` is gone.
  void ReadWinPictrue(engine::RawImage* raw);
  void ReadPictrue(int index, engine::RawImage* raw);
  // Fetches `pathf` and shows it in `raw` at `size` pixels; a network error is logged.
  void ReadNetImage2(std::string pathf, engine::Vec2 size, engine::RawImage* raw);

 private:
  void WriteFirstLaunchPreferences();
  void MakeAudioSources();
  void MakeRenderTextures();
  void ShowSavedPicture(const std::string& file, engine::RawImage* raw);
};
