// The audio module: opens the device (a window run only), moves the voices on every frame and
// answers the driver's "audio" query.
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
    mixer.SetDevice(engine.options().headless ? nullptr : audio::OpenSdlDevice());
    engine::Driver::Register("audio", AudioQuery);
  }
  ~AudioModule() override {
    engine::Driver::Unregister("audio");
    audio::Mixer::Get().SetDevice(nullptr);
  }
  const char* name() const override { return "audio"; }
  void EarlyUpdate() override { audio::Mixer::Get().Advance(engine::Time::unscaledDeltaTime()); }
};

}  // namespace
}  // namespace rt

RT_REGISTER_MODULE(Audio, 200, [](rt::Engine& e) { return std::make_unique<rt::AudioModule>(e); });
