// The SDL_mixer device. Clips are converted to the device's format once, when first played.
// Channels are handed out here, not by SDL_mixer, so a channel is reused only after the mixer's
// clock has ended its voice (a channel that SDL finished early is never stolen from a newer one).
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <map>

#include "runtime/audio/mixer.h"
#include "runtime/core/shared_library.h"

namespace rt::audio {

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr int kMixChannels = 32;

// SDL_mixer, opened with the first device: a run without a sound device never loads it and its
// many decoder libraries.
struct MixerApi {
  decltype(&::Mix_AllocateChannels) AllocateChannels = nullptr;
  decltype(&::Mix_CloseAudio) CloseAudio = nullptr;
  decltype(&::Mix_HaltChannel) HaltChannel = nullptr;
  decltype(&::Mix_OpenAudioDevice) OpenAudioDevice = nullptr;
  decltype(&::Mix_Pause) Pause = nullptr;
  decltype(&::Mix_PlayChannel) PlayChannel = nullptr;
  decltype(&::Mix_Resume) Resume = nullptr;
  decltype(&::Mix_Volume) Volume = nullptr;
  bool ok = false;
};

const MixerApi& MixLib() {
  static const MixerApi api = [] {
    static rt::SharedLibrary lib("libSDL2_mixer-2.0.so.0");
    MixerApi a;
    a.ok = lib.Bind(a.AllocateChannels, "Mix_AllocateChannels") &&
           lib.Bind(a.CloseAudio, "Mix_CloseAudio") && lib.Bind(a.HaltChannel, "Mix_HaltChannel") &&
           lib.Bind(a.OpenAudioDevice, "Mix_OpenAudioDevice") && lib.Bind(a.Pause, "Mix_Pause") &&
           lib.Bind(a.PlayChannel, "Mix_PlayChannel") && lib.Bind(a.Resume, "Mix_Resume") &&
           lib.Bind(a.Volume, "Mix_Volume");
    return a;
  }();
  return api;
}

struct Converted {
  std::weak_ptr<engine::AudioClip> clip;
  std::vector<Uint8> bytes;
  Mix_Chunk chunk{};
};

class SdlDevice final : public Device {
 public:
  SdlDevice() {
    MixLib().AllocateChannels(kMixChannels);
    for (int c = kMixChannels; c-- > 0;) free_.push_back(c);
  }
  ~SdlDevice() override {
    MixLib().HaltChannel(-1);
    MixLib().CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  const char* name() const override { return "sdl"; }

  void Start(Voice& v, float gain) override {
    Mix_Chunk* chunk = ChunkFor(v.clip);
    if (!chunk || free_.empty()) return;  // silent, still on the clock
    int channel = free_.back();
    if (MixLib().PlayChannel(channel, chunk, v.loop ? -1 : 0) < 0) return;
    free_.pop_back();
    v.deviceChannel = channel;
    MixLib().Volume(channel, ToMix(gain));
  }
  void Stop(Voice& v) override {
    if (v.deviceChannel < 0) return;
    MixLib().HaltChannel(v.deviceChannel);
    free_.push_back(v.deviceChannel);
    v.deviceChannel = -1;
  }
  void SetPaused(Voice& v, bool paused) override {
    if (v.deviceChannel < 0) return;
    if (paused)
      MixLib().Pause(v.deviceChannel);
    else
      MixLib().Resume(v.deviceChannel);
  }
  void SetGain(Voice& v, float gain) override {
    if (v.deviceChannel >= 0) MixLib().Volume(v.deviceChannel, ToMix(gain));
  }
  void ForgetClip(const engine::AudioClip* clip) override { converted_.erase(clip); }

 private:
  static int ToMix(float gain) { return int(gain * MIX_MAX_VOLUME + 0.5f); }

  Mix_Chunk* ChunkFor(const engine::AudioClipPtr& clip) {
    for (auto it = converted_.begin(); it != converted_.end();)  // drop clips that are gone
      it = it->second.clip.expired() ? converted_.erase(it) : std::next(it);
    auto found = converted_.find(clip.get());
    if (found != converted_.end()) return &found->second.chunk;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, Uint8(clip->channels()), clip->frequency(),
                          AUDIO_S16SYS, kChannels, kRate) < 0)
      return nullptr;
    Converted c;
    c.clip = clip;
    size_t inBytes = clip->samples().size() * sizeof(int16_t);
    c.bytes.resize(inBytes * size_t(cvt.len_mult > 0 ? cvt.len_mult : 1));
    SDL_memcpy(c.bytes.data(), clip->samples().data(), inBytes);
    cvt.buf = c.bytes.data();
    cvt.len = int(inBytes);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) return nullptr;
    c.bytes.resize(cvt.needed ? size_t(cvt.len_cvt) : inBytes);
    auto& stored = converted_[clip.get()] = std::move(c);
    stored.chunk.allocated = 0;
    stored.chunk.abuf = stored.bytes.data();
    stored.chunk.alen = Uint32(stored.bytes.size());
    stored.chunk.volume = MIX_MAX_VOLUME;
    return &stored.chunk;
  }

  std::vector<int> free_;
  std::map<const engine::AudioClip*, Converted> converted_;
};

// SDL keeps its error text per thread, so the reason is read on the thread that failed.
OpenedDevice OpenDevice() {
  OpenedDevice opened;
  if (!MixLib().ok) {
    opened.warning = "[audio] no SDL_mixer; sounds play silently";
    return opened;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    opened.warning =
        std::string("[audio] no audio device (") + SDL_GetError() + "); sounds play silently";
    return opened;
  }
  // No format changes allowed: SDL converts, so clips are converted to exactly this once.
  if (MixLib().OpenAudioDevice(kRate, AUDIO_S16SYS, kChannels, 1024, nullptr, 0) != 0) {
    opened.warning =
        std::string("[audio] no audio device (") + Mix_GetError() + "); sounds play silently";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return opened;
  }
  opened.device = std::make_unique<SdlDevice>();
  return opened;
}

}  // namespace

OpenedDevice OpenSdlDevice() {
  OpenedDevice opened = OpenDevice();
  // The worker thread ends after this: SDL's data for it (the error text) would stay behind.
  SDL_TLSCleanup();
  return opened;
}

}  // namespace rt::audio
