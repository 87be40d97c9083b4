// The audio module: opens the device (a window run only), moves the voices on every frame and
// answers the driver's "audio" query.
//
// Opening the device takes from 20 to over 100 ms (SDL_mixer and its libraries load, SDL tries
// the sound servers in turn), so it runs on a worker thread and the first frame does not wait
// for it. The worker starts with the first frame: the window has started SDL video by then, so
// the two threads never start SDL subsystems at the same time (SDL does not lock them).
#include <memory>

#include "engine/driver.h"
#include "engine/time.h"
#include "runtime/audio/mixer.h"
#include "runtime/core/engine.h"
#include "runtime/core/module.h"

namespace rt {
namespace {

engine::Json AudioQuery(const engine::Json&) {
  const audio::Mixer& mixer = audio::Mixer::Get();
  engine::Json music = {{"clip", nullptr}, {"volume", 0.0}, {"playing", false}, {"mute", false}};
  if (const engine::AudioSource* m = mixer.musicSource()) {
    if (m->clip()) music["clip"] = m->clip()->name();
    music["volume"] = m->volume();
    music["playing"] = m->isPlaying();
    music["mute"] = m->mute();
  }
  engine::Json recent = engine::Json::array();
  for (const std::string& name : mixer.recentEffects()) recent.push_back(name);
  return {{"music", music}, {"recent", recent}, {"device", mixer.device().name()}};
}

class AudioModule final : public Module {
 public:
  explicit AudioModule(Engine& engine) {
    audio::Mixer& mixer = audio::Mixer::Get();
    mixer.Reset();
    mixer.SetDevice(nullptr);
    openDevice_ = !engine.options().headless;
    engine::Driver::Register("audio", AudioQuery);
  }
  ~AudioModule() override {
    engine::Driver::Unregister("audio");
    audio::Mixer::Get().SetDevice(nullptr);
  }
  const char* name() const override { return "audio"; }
  void EarlyUpdate() override {
    audio::Mixer& mixer = audio::Mixer::Get();
    if (openDevice_)
      mixer.OpenInBackground(audio::OpenSdlDevice);
    else
      mixer.AdoptOpenedDevice(false);  // from the next frame on, once the worker is done
    openDevice_ = false;
    mixer.Advance(engine::Time::unscaledDeltaTime());
  }

 private:
  bool openDevice_ = false;
};

}  // namespace
}  // namespace rt

RT_REGISTER_MODULE(Audio, 200, [](rt::Engine& e) { return std::make_unique<rt::AudioModule>(e); });
