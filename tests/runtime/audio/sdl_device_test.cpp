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
  const auto& mixer = rt::audio::Mixer::Get();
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
