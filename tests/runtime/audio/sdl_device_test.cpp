// The SDL_mixer device, driven through SDL's dummy audio driver (no sound card needed).
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio.h"
#include "engine/node.h"
#include "runtime/audio/mixer.h"
#include "tests/runtime/audio/sound_fixture.h"
#include "tests/support/engine_fixture.h"

namespace {

class SdlDeviceTest : public tessaro::test::EngineTest {
 protected:
  rt::EngineOptions MakeOptions() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    rt::EngineOptions o = EngineTest::MakeOptions();
    o.headless = false;  // a window run opens the device
    return o;
  }
};

TEST_F(SdlDeviceTest, ClipsPlayOnMixerChannelsThatFollowTheSources) {
  auto& mixer = rt::audio::Mixer::Get();
  Step();  // the device opens on a worker from the first frame on
  mixer.AdoptOpenedDevice(true);
  ASSERT_STREQ(mixer.device().name(), "sdl");
  auto* s = engine::Node::Create("speaker")->AddBehaviour<engine::AudioSource>();
  // Mono 22.05 kHz: converted to the device's stereo 44.1 kHz on first play.
  auto clip = engine::AudioClip::Decode(
      tessaro::test::EncodeMp3(tessaro::test::Tone(3, 22050, 1), 22050, 1, 64), "tone.mp3");
  ASSERT_TRUE(clip);
  s->SetClip(clip);
  s->SetVolume(0.5f);
  EXPECT_FALSE(clip->decoded());
  s->Play();
  EXPECT_TRUE(clip->decoded());  // a device that makes sound needs the samples
  s->PlayOneShot(clip);
  int channel = -1;
  for (uint64_t id = 1; id < 64 && channel < 0; ++id)
    if (const auto* v = mixer.Find(id); v && v->source == s && !v->oneShot)
      channel = v->deviceChannel;
  ASSERT_GE(channel, 0);
  EXPECT_TRUE(Mix_Playing(channel));
  EXPECT_EQ(Mix_Volume(channel, -1), MIX_MAX_VOLUME / 2);
  s->SetMute(true);
  EXPECT_EQ(Mix_Volume(channel, -1), 0);
  s->Pause();
  EXPECT_TRUE(Mix_Paused(channel));
  s->UnPause();
  EXPECT_FALSE(Mix_Paused(channel));
  s->Stop();
  EXPECT_FALSE(Mix_Playing(channel));
  EXPECT_EQ(s->oneShotsPlaying(), 0);
}

}  // namespace

namespace {

// The channel a source's own (not one-shot) voice plays on, -1 when silent or none.
int ChannelOf(const engine::AudioSource* s, bool oneShot) {
  const auto& mixer = rt::audio::Mixer::Get();
  for (uint64_t id = 1; id < 64; ++id)
    if (const auto* v = mixer.Find(id); v && v->source == s && v->oneShot == oneShot)
      return v->deviceChannel;
  return -1;
}

engine::AudioClipPtr ToneClip(const std::string& name) {
  return engine::AudioClip::Decode(
      tessaro::test::EncodeMp3(tessaro::test::Tone(3, 22050, 1), 22050, 1, 64), name);
}

TEST_F(SdlDeviceTest, SoundsAskedForBeforeTheDeviceOpensStartOnItInOrder) {
  auto& mixer = rt::audio::Mixer::Get();
  EXPECT_STREQ(mixer.device().name(), "silent");  // the engine starts without waiting for it
  auto* music = engine::Node::Create("music")->AddBehaviour<engine::AudioSource>();
  music->loop = true;
  music->SetClip(ToneClip("music.mp3"));
  music->SetVolume(0.5f);
  music->Play();
  auto* effects = engine::Node::Create("effects")->AddBehaviour<engine::AudioSource>();
  effects->PlayOneShot(ToneClip("shot.mp3"));
  auto* muted = engine::Node::Create("muted")->AddBehaviour<engine::AudioSource>();
  muted->SetClip(ToneClip("muted.mp3"));
  muted->SetMute(true);
  muted->Play();
  auto* paused = engine::Node::Create("paused")->AddBehaviour<engine::AudioSource>();
  paused->SetClip(ToneClip("paused.mp3"));
  paused->Play();
  paused->Pause();
  EXPECT_EQ(ChannelOf(music, false), -1);

  Step(1, 0.1f);
  mixer.AdoptOpenedDevice(true);
  ASSERT_STREQ(mixer.device().name(), "sdl");
  int first = ChannelOf(music, false), second = ChannelOf(effects, true),
      third = ChannelOf(muted, false), fourth = ChannelOf(paused, false);
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  ASSERT_GE(third, 0);
  ASSERT_GE(fourth, 0);
  // Channels are handed out in turn: the order they went to shows the order the sounds started.
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);
  EXPECT_LT(third, fourth);
  EXPECT_TRUE(Mix_Playing(first));
  EXPECT_TRUE(Mix_Playing(second));
  EXPECT_EQ(Mix_Volume(first, -1), MIX_MAX_VOLUME / 2);
  EXPECT_EQ(Mix_Volume(second, -1), MIX_MAX_VOLUME);
  EXPECT_EQ(Mix_Volume(third, -1), 0);
  EXPECT_TRUE(Mix_Paused(fourth));
  EXPECT_FALSE(Mix_Paused(first));
  EXPECT_NEAR(music->time(), 0.1f, 1e-4f);  // the clock did not wait for the device
  music->SetVolume(1.0f);                   // the sources still steer the channels they were given
  EXPECT_EQ(Mix_Volume(first, -1), MIX_MAX_VOLUME);
}

TEST_F(SdlDeviceTest, ASoundThatEndedBeforeTheDeviceOpenedIsNotStarted) {
  auto& mixer = rt::audio::Mixer::Get();
  auto* s = engine::Node::Create("speaker")->AddBehaviour<engine::AudioSource>();
  s->PlayOneShot(ToneClip("short.mp3"));
  EXPECT_EQ(s->oneShotsPlaying(), 1);
  Step(1, 5.0f);  // longer than the clip
  mixer.AdoptOpenedDevice(true);
  ASSERT_STREQ(mixer.device().name(), "sdl");
  EXPECT_EQ(s->oneShotsPlaying(), 0);
  EXPECT_EQ(Mix_Playing(-1), 0);
}

class FailingDeviceTest : public tessaro::test::EngineTest {
 protected:
  rt::EngineOptions MakeOptions() override {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    rt::EngineOptions o = EngineTest::MakeOptions();
    o.headless = false;
    return o;
  }
  void TearDown() override {
    EngineTest::TearDown();
    unsetenv("SDL_AUDIODRIVER");
  }
};

TEST_F(FailingDeviceTest, FallsBackToSilenceWithOneWarning) {
  tessaro::test::LogCapture log;
  auto& mixer = rt::audio::Mixer::Get();
  auto* s = engine::Node::Create("speaker")->AddBehaviour<engine::AudioSource>();
  s->SetClip(ToneClip("tone.mp3"));
  s->Play();
  Step(1, 0.1f);
  mixer.AdoptOpenedDevice(true);
  EXPECT_FALSE(mixer.deviceOpening());
  EXPECT_STREQ(mixer.device().name(), "silent");
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains("[audio] no audio device ("));
  EXPECT_TRUE(log.Contains("); sounds play silently"));
  Step(3, 0.1f);  // no second attempt, no second warning
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
  EXPECT_TRUE(s->isPlaying());  // still on the clock
  EXPECT_NEAR(s->time(), 0.4f, 1e-4f);
}

// The engine ends before it looked at the worker's answer: the reason is still logged.
TEST_F(FailingDeviceTest, AnEngineEndingWhileTheDeviceOpensStillWarnsOnce) {
  tessaro::test::LogCapture log;
  Step();
  EXPECT_TRUE(rt::audio::Mixer::Get().deviceOpening());
  engine_.reset();
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains("[audio] no audio device ("));
}

}  // namespace

namespace {

class HeadlessDeviceTest : public tessaro::test::EngineTest {};

TEST_F(HeadlessDeviceTest, AHeadlessRunOpensNoDevice) {
  Step();
  EXPECT_FALSE(rt::audio::Mixer::Get().deviceOpening());
  EXPECT_STREQ(rt::audio::Mixer::Get().device().name(), "silent");
}

// A restart while the device is still opening: the late device is closed, never adopted.
TEST_F(SdlDeviceTest, AnEngineEndingWhileTheDeviceOpensClosesIt) {
  Step();
  EXPECT_TRUE(rt::audio::Mixer::Get().deviceOpening());
  Restart();
  EXPECT_FALSE(rt::audio::Mixer::Get().deviceOpening());
  EXPECT_STREQ(rt::audio::Mixer::Get().device().name(), "silent");
  Step();
  rt::audio::Mixer::Get().AdoptOpenedDevice(true);
  EXPECT_STREQ(rt::audio::Mixer::Get().device().name(), "sdl");  // the new engine opens its own
}

}  // namespace
