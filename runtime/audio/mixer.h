// runtime/audio/mixer.h: the voices that sources play, on the engine's unscaled clock, and the
// device that makes them heard (SDL_mixer in a window, silence otherwise).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"

namespace rt::audio {

struct Voice {
  uint64_t id = 0;
  engine::AudioClipPtr clip;
  const engine::AudioSource* source = nullptr;  // stops its voices when it goes away
  bool loop = false;
  bool oneShot = false;
  bool paused = false;
  float volumeScale = 1.0f;  // one-shots: on top of the source's volume
  double position = 0;       // seconds into the clip
  int deviceChannel = -1;    // the device's own channel, -1 when silent
};

// What actually produces sound. The silent device does nothing: the clock lives in the Mixer.
class Device {
 public:
  virtual ~Device() = default;
  virtual const char* name() const = 0;
  virtual void Start(Voice& v, float gain) = 0;
  virtual void Stop(Voice& v) = 0;
  virtual void SetPaused(Voice& v, bool paused) = 0;
  virtual void SetGain(Voice& v, float gain) = 0;
  virtual void ForgetClip(const engine::AudioClip* clip) = 0;
};

class SilentDevice final : public Device {
 public:
  const char* name() const override { return "silent"; }
  void Start(Voice&, float) override {}
  void Stop(Voice&) override {}
  void SetPaused(Voice&, bool) override {}
  void SetGain(Voice&, float) override {}
  void ForgetClip(const engine::AudioClip*) override {}
};

// A device being opened, or null and the warning to log when none opens.
struct OpenedDevice {
  std::unique_ptr<Device> device;
  std::string warning;
};

// The SDL_mixer device, opened on a worker thread that ends after it (SDL's data for that thread
// is dropped on the way out). It logs nothing: the warning is for the main thread to log. The
// worker starts SDL's audio subsystem, so no other thread may start or stop a subsystem meanwhile.
OpenedDevice OpenSdlDevice();

class Mixer {
 public:
  static Mixer& Get();

  void SetDevice(std::unique_ptr<Device> device);  // null: the silent device
  const Device& device() const { return *device_; }
  void Reset();  // stops everything and forgets what played (a new engine)

  // Opens a device on a worker thread. Until it is open the voices keep to the clock silently;
  // AdoptOpenedDevice then starts the ones still playing on it, in the order they were asked for.
  void OpenInBackground(std::function<OpenedDevice()> open);
  bool deviceOpening() const { return opening_.valid(); }
  // Takes the device once the worker has opened it (`wait`: waits for the worker), or logs why
  // none opened and stays silent. Nothing to do when no opening is under way.
  void AdoptOpenedDevice(bool wait);

  uint64_t Start(const engine::AudioSource& source, engine::AudioClipPtr clip, bool loop,
                 bool oneShot, float volumeScale);
  void Stop(uint64_t voice);
  void StopSource(const engine::AudioSource& source, bool oneShotsToo);
  void StopClip(const engine::AudioClip* clip);
  void SetPaused(uint64_t voice, bool paused);
  void RefreshGain(const engine::AudioSource& source);  // after a volume or mute change
  const Voice* Find(uint64_t voice) const;
  int OneShotsOf(const engine::AudioSource& source) const;

  // Moves every playing voice on by `seconds`; voices past their clip's end stop.
  void Advance(double seconds);

  // What played, for the driver: the last music source and the latest effects.
  static constexpr size_t kRecentEffects = 32;
  const std::deque<std::string>& recentEffects() const { return recent_; }
  const engine::AudioSource* musicSource() const { return music_; }
  void NoteEffect(const std::string& clipName);
  void NoteMusic(const engine::AudioSource* source) { music_ = source; }
  void ForgetSource(const engine::AudioSource* source);

 private:
  Mixer();
  float GainOf(const Voice& v) const;
  void Remove(size_t index);
  void DropOpening();

  std::unique_ptr<Device> device_;
  std::future<OpenedDevice> opening_;
  std::vector<Voice> voices_;
  uint64_t nextId_ = 1;
  std::deque<std::string> recent_;
  const engine::AudioSource* music_ = nullptr;
};

}  // namespace rt::audio
