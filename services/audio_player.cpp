/*
 * Drives one looping sound on a borrowed source through a small state machine with linear fades.
 * SetStart has to come before Init, which reads the flag to choose the starting volume; after that
 * Update moves the fades on, and SetState does the clean-up on entering Over.
 */
#include "services/audio_player.h"

#include <algorithm>

#include "engine/time.h"
#include "services/assets_manager.h"
#include "services/audio_manager.h"

namespace Lumo {

float AudioPlayer::MusicVolume() {
  // Uses Existing so that asking for the volume does not create a manager.
  AudioManager* manager = AudioManager::Existing();
  return manager ? manager->VolumeBGM() : 1.0f;
}

void AudioPlayer::Init(engine::AudioSource* audioSrc) {
  audioSource = audioSrc;
  if (!audioSource) return;
  audioSource->SetClip(AssetsManager::Instance().GetAudioClip(
      ABConfig::AudioBundle, std::string(AudioConfig::UIAudioBaseFoldPath) + audioName));
  audioSource->loop = true;
  beginGentlyTime = endGentlyTime = 0;
  audioSource->SetVolume(bBeginGently ? 0.0f : MusicVolume());
  audioSource->Play();
  SetState(StateEnum::Begin);
}

void AudioPlayer::SetStop(bool bGently) {
  // Set before SetState, which reads it to choose between a fade and an immediate stop.
  bEndGently = bGently;
  SetState(StateEnum::End);
}

void AudioPlayer::Reset() {
  engine::AudioSource* source = audioSource.get();
  SetState(StateEnum::Over);
  if (source) Init(source);
}

void AudioPlayer::SetState(StateEnum next) {
  if (next == curState) return;
  curState = next;
  // A stop without a fade goes to Over within this same call, so the clean-up below does not wait
  // for an Update.
  if (next == StateEnum::End && !bEndGently) curState = StateEnum::Over;
  if (curState == StateEnum::Over) {
    if (audioSource) {
      audioSource->Stop();
      audioSource->SetClip(nullptr);
    }
    beginGentlyTime = endGentlyTime = 0;
  }
}

void AudioPlayer::Update() {
  if (!audioSource) return;
  const float dt = engine::Time::deltaTime();
  if (curState == StateEnum::Begin) {
    if (!bBeginGently) {
      SetState(StateEnum::Normal);
      return;
    }
    beginGentlyTime += dt;
    // At music volume 0.8, 0.25 s into a 1 s fade gives 0.2. A duration of 0 goes straight to the
    // else branch, so nothing is divided by zero.
    if (beginGentlyTime < fixBeginDuration) {
      audioSource->SetVolume(MusicVolume() * beginGentlyTime / fixBeginDuration);
    } else {
      audioSource->SetVolume(MusicVolume());
      beginGentlyTime = 0;
      SetState(StateEnum::Normal);
    }
  } else if (curState == StateEnum::End) {
    endGentlyTime += dt;
    if (endGentlyTime < fixEndDuration) {
      // Runs down from the music volume: at 0.8, 0.3 s into 0.6 s gives 0.4.
      audioSource->SetVolume(MusicVolume() * (1 - endGentlyTime / fixEndDuration));
    } else {
      endGentlyTime = 0;
      SetState(StateEnum::Over);
    }
  }
}

}  // namespace Lumo
