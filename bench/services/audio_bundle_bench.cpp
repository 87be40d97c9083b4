// Loading the 9-sound audio bundle (the game's sounds: mono 44.1 kHz, 128 kbit/s, 32 s of music
// and eight short effects) and decoding every clip, as the first sound of a run does.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/bundle.h"
#include "runtime/bundles/bundle_pack.h"
#include "tests/runtime/audio/sound_fixture.h"

namespace {

const std::string& AudioBundlePath() {
  static const std::string path = [] {
    const std::pair<const char*, double> sounds[] = {
        {"touchButton.mp3", 0.12}, {"heCheng.mp3", 1.0}, {"pass.mp3", 1.8},
        {"fail.mp3", 1.4},         {"skill.mp3", 0.9},   {"cheHui.mp3", 0.45},
        {"tip.mp3", 0.6},          {"reset.mp3", 0.65},  {"gameBgm.mp3", 32.0}};
    std::vector<rt::bundles::PackEntry> entries;
    double hz = 220;
    for (const auto& [name, seconds] : sounds) {
      entries.push_back(
          {std::string("Assets/Audio/") + name,
           tessaro::test::EncodeMp3(tessaro::test::Tone(seconds, 44100, 1, hz), 44100, 1, 128)});
      hz *= 1.12;
    }
    std::string file =
        (std::filesystem::temp_directory_path() / "tessaro_bench_audio_bundle").string();
    if (!rt::bundles::PackEntries(std::move(entries), file)) std::abort();
    return file;
  }();
  return path;
}

// range(0): 0 the bundle made here, 1 the one the asset generator built into the data tree.
void BM_AudioBundleLoadAndDecodeAll(benchmark::State& state) {
  const std::string path = state.range(0) == 0 ? AudioBundlePath()
                                               : std::string(TESSARO_DATA_DIR) +
                                                     "/StreamingAssets/AssetBundle/Android/audio";
  if (!std::filesystem::exists(path)) {
    state.SkipWithError("no generated audio bundle: build the assets first");
    return;
  }
  double seconds = 0;
  for (auto _ : state) {
    auto bundle = engine::AssetBundle::LoadFromFile(path);
    if (!bundle) {
      state.SkipWithError("the audio bundle does not load");
      break;
    }
    auto assets = bundle->LoadAllAssets();
    if (assets.size() != 9) state.SkipWithError("not 9 clips");
    seconds = 0;
    for (const auto& a : assets) seconds += a.clip() ? a.clip()->length() : 0;
    benchmark::DoNotOptimize(assets);
  }
  state.counters["audio_s"] = seconds;
}
BENCHMARK(BM_AudioBundleLoadAndDecodeAll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
