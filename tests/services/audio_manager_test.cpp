/*
 * Checks music, effects, the stored switches and volumes, the advert mute and the fades of a
 * single player. Tests get the manager from Start() and judge it by the state of its audio
 * sources, the preferences and the log. RestartGame() stands for closing and reopening the game:
 * preferences carry over, while the bundle table is emptied, so what the new manager knows comes
 * from the store. Code after a restart has to use the reference it returns.
 */
#include "services/audio_manager.h"

#include <gtest/gtest.h>

#include "engine/node.h"
#include "engine/prefs.h"
#include "services/assets_manager.h"
#include "services/audio_player.h"
#include "tests/support/engine_fixture.h"

using Lumo::AudioManager;
using tessaro::test::LogCapture;

namespace {

// The audio bundle of the build's data tree, a fresh preference store per test.
class AudioManagerTest : public tessaro::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Lumo::AssetsManager::Instance().RemoveAllAssetBundle();
  }
  void TearDown() override {
    Lumo::AssetsManager::Instance().RemoveAllAssetBundle();
    EngineTest::TearDown();
  }
  // The loader's node, started.
  AudioManager& Start() {
    AudioManager& a = AudioManager::Instance();
    // One frame lets the manager finish starting before a test reads its settings or plays through
    // it.
    Step();
    return a;
  }
  AudioManager& RestartGame() {
    Lumo::AssetsManager::Instance().RemoveAllAssetBundle();
    Restart();
    return Start();
  }
  static bool MusicAudible(AudioManager& a) {
    engine::AudioSource* m = a.audioBackground();
    // A source can be playing and still be silent, so all four conditions count. The check holds
    // whichever way the manager silences the music.
    return m->isPlaying() && m->enabled() && !m->mute() && m->volume() > 0;
  }
};

TEST_F(AudioManagerTest, FirstStartStoresDefaultsAndMusicPlaysAtTheStoredVolume) {
  AudioManager& a = Start();
  EXPECT_EQ(engine::Prefs::GetInt(AudioManager::firstLaunchKey), 1);
  EXPECT_FLOAT_EQ(engine::Prefs::GetFloat(AudioManager::bgmVolumeKey), 0.8f);
  EXPECT_FLOAT_EQ(engine::Prefs::GetFloat(AudioManager::effectVolumeKey), 0.8f);
  EXPECT_TRUE(a.SwitchBGMAudio());
  EXPECT_TRUE(a.SwitchEffectAudio());

  a.PlayBGM(Lumo::AudioConfig::BGM, true);
  engine::AudioSource* music = a.audioBackground();
  ASSERT_TRUE(music->clip());
  // Only part of the name is compared, so a folder or an extension in it does not matter.
  EXPECT_NE(music->clip()->name().find("gameBgm"), std::string::npos);
  EXPECT_TRUE(music->loop);
  EXPECT_TRUE(MusicAudible(a));
  EXPECT_FLOAT_EQ(music->volume(), 0.8f);

  // Asked for again, even after a stop, the same music is never restarted.
  a.StopBGM();
  a.PlayBGM(Lumo::AudioConfig::BGM, true);
  EXPECT_FALSE(music->isPlaying());
  // After StopBGM, asking for the same music does nothing; this call is what starts it again.
  a.RestartBGM();
  EXPECT_TRUE(music->isPlaying());
}

TEST_F(AudioManagerTest, SwitchesAndVolumesSurviveARestartClampedWhenOutOfRange) {
  AudioManager& a = Start();
  a.PlayBGM(Lumo::AudioConfig::BGM, true);
  a.SetSwitchBGMAudio(false);
  EXPECT_FALSE(a.audioBackground()->isPlaying());
  a.SetSwitchEffectAudio(false);
  // Written straight to the store, past the manager, so the clamping has to happen when the next
  // start reads it: 1.7 becomes 1 and -2 becomes 0.
  engine::Prefs::SetFloat(AudioManager::bgmVolumeKey, 1.7f);  // as an old or edited store may hold
  engine::Prefs::SetFloat(AudioManager::effectVolumeKey, -2.0f);

  AudioManager& b = RestartGame();
  EXPECT_FALSE(b.SwitchBGMAudio());
  EXPECT_FALSE(b.SwitchEffectAudio());
  EXPECT_FLOAT_EQ(b.VolumeBGM(), 1.0f);
  EXPECT_FLOAT_EQ(b.VolumeEffect(), 0.0f);
  // The clamped values are also written back, so the store does not keep the bad ones.
  EXPECT_FLOAT_EQ(engine::Prefs::GetFloat(AudioManager::bgmVolumeKey), 1.0f);
  EXPECT_FLOAT_EQ(engine::Prefs::GetFloat(AudioManager::effectVolumeKey), 0.0f);

  // Music waits on the switched-off channel and starts with the switch.
  b.PlayBGM(Lumo::AudioConfig::BGM, true);
  EXPECT_FALSE(b.audioBackground()->isPlaying());
  b.SetSwitchBGMAudio(true);
  EXPECT_TRUE(b.audioBackground()->isPlaying());

  // Effects switched off: nothing plays and nothing is logged.
  LogCapture log;
  b.PlayOneShot(Lumo::AudioConfig::heCheng);
  // The switch is tested before the sound is looked up; otherwise this name would log an error.
  b.Play("noSuchSound.mp3");
  EXPECT_EQ(b.audioDialog()->oneShotsPlaying(), 0);
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(AudioManagerTest, MissingSoundsLogOnceAndPlayNothing) {
  AudioManager& a = Start();
  LogCapture log;
  a.PlayBGM("noSuchMusic.mp3", true);
  a.PlayBGM("noSuchMusic.mp3", true);  // remembered: not fetched again
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
  // The log shows the full asset path: the manager puts Assets/Audio/ before the name it was
  // given.
  EXPECT_TRUE(log.Contains("音效[Assets/Audio/noSuchMusic.mp3]未找到，请检测"));
  a.PlayOneShot(engine::AudioClipPtr{});
  EXPECT_TRUE(log.Contains("音效_clip为 null，请检测"));
  // Earlier failures must not block a sound that exists.
  a.PlayOneShot(Lumo::AudioConfig::heCheng);
  EXPECT_EQ(a.audioDialog()->oneShotsPlaying(), 1);
  EXPECT_FLOAT_EQ(a.audioDialog()->volume(), 0.8f);
}

TEST_F(AudioManagerTest, AdvertMuteNestsAndIsNeverStored) {
  AudioManager& a = Start();
  a.PlayBGM(Lumo::AudioConfig::BGM, true);
  // Each push adds one to the depth and each pop takes one off: 2 here, 1 after the first pop, and
  // sound returns at 0.
  a.PushAdvertMute();
  a.PushAdvertMute();
  EXPECT_FALSE(MusicAudible(a));
  a.PlayOneShot(Lumo::AudioConfig::heCheng);
  EXPECT_EQ(a.audioDialog()->oneShotsPlaying(), 0);
  a.PopAdvertMute();
  EXPECT_FALSE(MusicAudible(a)) << "one advert still open";
  // The mute is kept apart from the player's own switch, which still reads as on.
  EXPECT_TRUE(a.SwitchBGMAudio());
  // The stored value is 0 while the switch is on, so a 0 under this key does not mean off.
  EXPECT_EQ(engine::Prefs::GetInt(AudioManager::switchBGMKey), 0);
  a.PopAdvertMute();
  EXPECT_TRUE(MusicAudible(a));
  a.PopAdvertMute();  // unbalanced: ignored, never below zero
  // At a depth of -1 the next push would only reach 0, and that advert would run with the music
  // still on.
  EXPECT_EQ(a.advertMuteDepth(), 0);

  // Killed during an advert: the next start has music.
  a.PushAdvertMute();
  AudioManager& b = RestartGame();
  b.PlayBGM(Lumo::AudioConfig::BGM, true);
  EXPECT_EQ(b.advertMuteDepth(), 0);
  EXPECT_TRUE(MusicAudible(b));
}

TEST_F(AudioManagerTest, ASecondManagerStaysInert) {
  AudioManager& first = Start();
  // The first manager stays the instance, and the second adds no audio source to its node, so two
  // managers cannot play over each other.
  auto* second = engine::Node::Create("AudioManager2")->AddBehaviour<AudioManager>();
  EXPECT_EQ(&AudioManager::Instance(), &first);
  EXPECT_EQ(second->audioBackground(), nullptr);
  EXPECT_EQ(second->node()->GetBehaviour<engine::AudioSource>(), nullptr);
}

TEST_F(AudioManagerTest, PlayerFadesInAndOutAndAHardStopClearsAtOnce) {
  AudioManager& a = Start();  // music volume 0.8
  auto* source = engine::Node::Create("Loop")->AddBehaviour<engine::AudioSource>();
  Lumo::AudioPlayer player(Lumo::AudioConfig::BGM);
  // Must come before Init: true asks for a fade in, which is why the volume is 0 right after Init
  // although the source is already playing.
  player.SetStart(true);
  player.Init(source);
  EXPECT_TRUE(player.isPlaying());
  EXPECT_EQ(source->volume(), 0.0f);
  auto frames = [&](int n) {  // the owner drives the player every frame
    for (int i = 0; i < n; ++i) {
      // Step moves the clock first, then Update sets the volume from the time that has passed.
      Step(1, 1.0f / 60);
      player.Update();
    }
  };
  // 30 frames of 1/60 s make 0.5 s, and half of the music volume 0.8 is 0.4.
  frames(30);  // half of the fade in
  EXPECT_NEAR(source->volume(), 0.4f, 0.02f);
  // 70 frames in all, about 1.17 s, which is past the end of the fade.
  frames(40);
  EXPECT_EQ(player.state(), Lumo::AudioPlayer::StateEnum::Normal);
  EXPECT_FLOAT_EQ(source->volume(), a.VolumeBGM());

  player.SetStop(true);
  // The fade out is shorter: 0.3 s already halves 0.8 to 0.4, and another 0.3 s ends it, which
  // also takes the clip off the source.
  Step(1, 0.3f);
  player.Update();
  EXPECT_NEAR(source->volume(), 0.4f, 0.02f);
  Step(1, 0.3f);
  player.Update();
  EXPECT_EQ(player.state(), Lumo::AudioPlayer::StateEnum::Over);
  EXPECT_FALSE(source->clip());

  // With false there is no fade in, so a single Update is enough to reach Normal.
  player.SetStart(false);
  player.Reset();  // plays again on the same source
  EXPECT_TRUE(player.isPlaying());
  player.Update();
  EXPECT_EQ(player.state(), Lumo::AudioPlayer::StateEnum::Normal);
  // Without a fade the player is over inside the call; no Update is needed to clear the clip.
  player.SetStop(false);
  EXPECT_EQ(player.state(), Lumo::AudioPlayer::StateEnum::Over);
  EXPECT_FALSE(player.isPlaying());
  EXPECT_FALSE(source->clip());
}

}  // namespace
