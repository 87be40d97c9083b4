/*
 * Checks how audio sources start, stop, loop, pause and report, by stepping the engine with fixed
 * time steps and comparing the clock with the clip's length. Sources hand their sounds to one
 * mixer shared by the whole process, which passes them to a device. The tests run on the silent
 * device, except for one that installs a recording device to see the gains and pauses sent out.
 * Some results are read as JSON through the driver's audio command, the same way an outside tool
 * would get them. A test that replaces the mixer's device has to take it out again before its own
 * data goes away.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/audio.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "runtime/audio/mixer.h"
#include "runtime/front/driver.h"
#include "tests/runtime/audio/sound_fixture.h"
#include "tests/support/engine_fixture.h"

namespace {

using engine::AudioClip;
using engine::AudioClipPtr;
using engine::AudioSource;

// Remembers what a real device would have been told.
class RecordingDevice final : public rt::audio::Device {
 public:
  // A gain of -1 is outside the range a source can send, so it marks a voice that was never given
  // one.
  struct State {
    float gain = -1;
    bool paused = false;
    bool playing = false;
  };
  // The test owns this map and the mixer owns the device, so the map must outlive the device.
  std::map<uint64_t, State>* voices;
  explicit RecordingDevice(std::map<uint64_t, State>* v) : voices(v) {}
  const char* name() const override { return "recording"; }
  // Starting replaces the whole state. The other calls use operator[], so one for an unknown voice
  // would add an entry and upset the test's count of voices.
  void Start(rt::audio::Voice& v, float gain) override { (*voices)[v.id] = {gain, false, true}; }
  void Stop(rt::audio::Voice& v) override { (*voices)[v.id].playing = false; }
  void SetPaused(rt::audio::Voice& v, bool p) override { (*voices)[v.id].paused = p; }
  void SetGain(rt::audio::Voice& v, float gain) override { (*voices)[v.id].gain = gain; }
  void ForgetClip(const AudioClip*) override {}
};

class AudioSourceTest : public tessaro::test::EngineTest {
 protected:
  // Built straight from 8 kHz mono samples, so no decoder is involved and an ".mp3" ending in a
  // name is just a label.
  static AudioClipPtr Clip(const std::string& name, double seconds) {
    return std::make_shared<AudioClip>(name, 8000, 1, tessaro::test::Tone(seconds, 8000, 1));
  }
  // Every call makes a new node with its own source, so sources in one test do not share a clip or
  // volume.
  AudioSource* Source(AudioSource::Channel channel = AudioSource::Channel::Effect) {
    auto* s = engine::Node::Create("speaker")->AddBehaviour<AudioSource>();
    s->channel = channel;
    return s;
  }
  // The reply is parsed afresh on each call, so a result held from before does not follow later
  // changes.
  engine::Json Query() {
    rt::Driver driver(engine());
    return engine::Json::parse(driver.Execute(R"({"cmd":"audio"})"));
  }
};

TEST_F(AudioSourceTest, ClipPlaysForItsLengthOnTheUnscaledClock) {
  AudioSource* s = Source();
  s->SetClip(Clip("one.wav", 1.0));
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  engine::Time::SetTimeScale(0);  // a paused game still hears its sounds
  // 30 steps of 0.03 s make 0.9 s, just inside the 1 s clip. The four steps after that reach 1.02
  // s, which ends it and sets the time back to 0.
  Step(30, 0.03f);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.9f, 1e-4f);
  Step(4, 0.03f);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->time(), 0.0f);
}

// Headless runs keep every clip's timing without ever decoding a compressed one.
TEST_F(AudioSourceTest, TheSilentDeviceNeverDecodesCompressedClips) {
  auto clip = AudioClip::Decode(
      tessaro::test::EncodeMp3(tessaro::test::Tone(0.5, 22050, 1), 22050, 1, 64), "music.mp3");
  ASSERT_TRUE(clip);
  AudioSource* s = Source(AudioSource::Channel::Music);
  s->SetClip(clip);
  s->loop = true;
  s->Play();
  s->PlayOneShot(clip);
  Step(10, 0.07f);  // 0.7 s: the one-shot has ended, the loop wrapped
  EXPECT_TRUE(s->isPlaying());
  // The decoded length may differ from 0.5 s by a few milliseconds of encoder padding, so the
  // wrapped time is worked out from the clip itself: about 0.7 - 0.5 = 0.2 s.
  EXPECT_NEAR(s->time(), 0.7f - clip->length(), 2e-3f);
  EXPECT_EQ(s->oneShotsPlaying(), 0);
  EXPECT_FALSE(clip->decoded());
}

TEST_F(AudioSourceTest, LoopKeepsPlayingAndWraps) {
  AudioSource* s = Source();
  s->SetClip(Clip("loop.wav", 0.5));
  s->loop = true;
  s->Play();
  // Two whole rounds of 0.5 s fit into 1.3 s, which leaves 0.3 s into the third.
  Step(10, 0.13f);  // 1.3 s
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.3f, 1e-3f);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, PauseHoldsTheClock) {
  AudioSource* s = Source();
  s->SetClip(Clip("p.wav", 1.0));
  s->Play();
  Step(1, 0.25f);
  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(s->isPaused());
  // 2.5 s pass here, more than the whole clip. If the clock ran during a pause, the sound would be
  // over instead of still at 0.25 s.
  Step(10, 0.25f);
  EXPECT_NEAR(s->time(), 0.25f, 1e-4f);
  s->UnPause();
  Step(1, 0.25f);
  EXPECT_NEAR(s->time(), 0.5f, 1e-4f);
}

TEST_F(AudioSourceTest, VolumeAndMuteReachTheDeviceAtOnce) {
  std::map<uint64_t, RecordingDevice::State> voices;
  rt::audio::Mixer::Get().SetDevice(std::make_unique<RecordingDevice>(&voices));
  AudioSource* s = Source();
  s->SetVolume(0.5f);
  s->SetClip(Clip("v.wav", 2.0));
  s->Play();
  // The one-shot's own scale multiplies the source's volume: 0.5 * 0.5 = 0.25.
  s->PlayOneShot(Clip("shot.wav", 2.0), 0.5f);
  ASSERT_EQ(voices.size(), 2u);
  // The map is sorted by voice id and later sounds get higher ids, so the clip started first comes
  // first.
  auto clipVoice = voices.begin()->first, shotVoice = std::next(voices.begin())->first;
  EXPECT_FLOAT_EQ(voices[clipVoice].gain, 0.5f);
  EXPECT_FLOAT_EQ(voices[shotVoice].gain, 0.25f);
  // Voices already playing follow the new volume. The one-shot keeps its scale, so it goes to 1.0
  // * 0.5 = 0.5.
  s->SetVolume(1.7f);  // clamped
  EXPECT_FLOAT_EQ(s->volume(), 1.0f);
  EXPECT_FLOAT_EQ(voices[clipVoice].gain, 1.0f);
  EXPECT_FLOAT_EQ(voices[shotVoice].gain, 0.5f);
  // Muting sends a gain of 0 and leaves the stored volume alone.
  s->SetMute(true);
  EXPECT_FLOAT_EQ(voices[clipVoice].gain, 0.0f);
  EXPECT_FLOAT_EQ(voices[shotVoice].gain, 0.0f);
  s->SetMute(false);
  s->Pause();
  EXPECT_TRUE(voices[clipVoice].paused);
  EXPECT_FALSE(voices[shotVoice].paused);  // one-shots go on
  // Longer than the 2 s one-shot, while the paused clip's clock stands still.
  Step(1, 2.5f);
  EXPECT_FALSE(voices[shotVoice].playing);  // the device hears that it ended
  // Takes the recording device out while the map it points to still exists.
  rt::audio::Mixer::Get().SetDevice(nullptr);
}

TEST_F(AudioSourceTest, OneShotsOverlapAndRecentKeepsTheLast32) {
  AudioSource* s = Source();
  auto clip = Clip("touchButton.mp3", 0.2);
  s->PlayOneShot(clip);
  s->PlayOneShot(clip);
  EXPECT_EQ(s->oneShotsPlaying(), 2);
  EXPECT_FALSE(s->isPlaying());  // one-shots are not the source's clip
  Step(1, 0.25f);
  EXPECT_EQ(s->oneShotsPlaying(), 0);
  // 40 sounds go into a list of 32, so the two touchButton entries and fx0 to fx7 drop out and fx8
  // becomes the oldest.
  for (int i = 0; i < 40; ++i) s->PlayOneShot(Clip("fx" + std::to_string(i) + ".mp3", 0.1));
  engine::Json recent = Query()["recent"];
  ASSERT_EQ(recent.size(), 32u);
  EXPECT_EQ(recent.front(), "fx8.mp3");
  EXPECT_EQ(recent.back(), "fx39.mp3");
}

TEST_F(AudioSourceTest, DisablingStopsAndEnablingPlaysAgain) {
  AudioSource* music = Source(AudioSource::Channel::Music);
  music->SetClip(Clip("gameBgm.mp3", 10));
  music->loop = true;
  music->SetEnabled(false);
  music->Play();  // waits on the disabled source
  EXPECT_FALSE(music->isPlaying());
  music->SetEnabled(true);
  EXPECT_TRUE(music->isPlaying());
  music->PlayOneShot(Clip("fx.mp3", 1));
  // Disabling ends the one-shots along with the clip, although Pause leaves them running.
  music->SetEnabled(false);
  EXPECT_FALSE(music->isPlaying());
  EXPECT_EQ(music->oneShotsPlaying(), 0);
  AudioSource* quiet = Source();
  // With this off, enabling alone must not start the clip, even though one is set.
  quiet->playOnEnable = false;
  quiet->SetClip(Clip("x.wav", 1));
  quiet->SetEnabled(false);
  quiet->SetEnabled(true);
  EXPECT_FALSE(quiet->isPlaying());
}

TEST_F(AudioSourceTest, DriverReportsMusicAndRecentEffects) {
  engine::Json answer = Query();
  ASSERT_TRUE(answer["ok"].get<bool>()) << answer.dump();
  EXPECT_TRUE(answer["music"]["clip"].is_null());
  EXPECT_EQ(answer["music"]["playing"], false);
  EXPECT_EQ(answer["recent"], engine::Json::array());

  AudioSource* music = Source(AudioSource::Channel::Music);
  music->SetVolume(0.5f);
  music->SetClip(Clip("gameBgm.mp3", 30));
  music->loop = true;
  music->Play();
  AudioSource* fx = Source();
  fx->SetClip(Clip("touchButton.mp3", 0.1));
  // Effects enter the recent list whether they come from Play or PlayOneShot, oldest first. The
  // music started before them is reported separately and stays out of it.
  fx->Play();
  fx->PlayOneShot(Clip("heCheng.mp3", 0.1));
  answer = Query();
  EXPECT_EQ(
      answer["music"],
      engine::Json::parse(R"({"clip":"gameBgm.mp3","volume":0.5,"playing":true,"mute":false})"));
  EXPECT_EQ(answer["recent"], engine::Json::parse(R"(["touchButton.mp3","heCheng.mp3"])"));
  EXPECT_EQ(answer["device"], "silent");
  music->SetMute(true);  // an advert silences it: still playing, not heard
  EXPECT_EQ(Query()["music"]["mute"], true);
  EXPECT_EQ(Query()["music"]["playing"], true);
  music->SetMute(false);
  music->SetEnabled(false);
  EXPECT_EQ(Query()["music"]["playing"], false);
}

TEST_F(AudioSourceTest, UnloadedOrDestroyedStopsPlaying) {
  AudioSource* s = Source();
  auto clip = Clip("a.wav", 5);
  s->SetClip(clip);
  s->Play();
  // Unloading the clip stops the source that is playing it, without a call to Stop.
  clip->Unload();
  EXPECT_FALSE(s->isPlaying());
  s->Play();  // an unloaded clip has nothing to play
  EXPECT_FALSE(s->isPlaying());

  AudioSource* music = Source(AudioSource::Channel::Music);
  music->SetClip(Clip("m.wav", 5));
  music->Play();
  engine::Destroy(music->node());
  // The step lets the destruction be carried out before the driver is asked.
  Step();
  EXPECT_TRUE(Query()["music"]["clip"].is_null());
}

}  // namespace

namespace {

// A source made from JSON must end up as if its fields had been set in code: channel 1 becomes
// Music, and the volume of 2.5 is brought down to 1.
TEST_F(AudioSourceTest, TemplatesMakeSourcesWithTheirFields) {
  engine::Node* n = engine::InstantiateJson(
      engine::Json::parse(R"({"name":"AudioManager","components":[{"type":"AudioSource",
        "channel":1,"loop":true,"playOnEnable":false,"volume":2.5,"mute":true}]})"),
      nullptr, "test");
  ASSERT_TRUE(n);
  auto* s = n->GetBehaviour<AudioSource>();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->typeName(), "AudioSource");
  EXPECT_EQ(s->channel, AudioSource::Channel::Music);
  EXPECT_TRUE(s->loop);
  EXPECT_FALSE(s->playOnEnable);
  EXPECT_FLOAT_EQ(s->volume(), 1.0f);  // clamped like SetVolume
  EXPECT_TRUE(s->mute());
}

}  // namespace
