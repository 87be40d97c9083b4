// Cost of the asset generation the build runs: the whole data tree on a given number of
// threads (the target: at most 60 s on 2 cores), and its biggest parts alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tools/assetgen/catalogue.h"
#include "tools/assetgen/fonts.h"
#include "tools/assetgen/generator.h"
#include "tools/assetgen/mp3.h"
#include "tools/assetgen/piece.h"
#include "tools/assetgen/sounds.h"

namespace {

std::string TempTree() {
  auto dir =
      std::filesystem::temp_directory_path() / ("assetgen_bench_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  return dir.string();
}

void BM_GenerateAll(benchmark::State& state) {
  std::string out = TempTree();
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(out);  // a clean tree: every file is written
    state.ResumeTiming();
    auto errors = assetgen::Generate({TESSARO_SOURCE_ASSETS, out, int(state.range(0))});
    if (!errors.empty()) state.SkipWithError(errors.front().c_str());
  }
  std::filesystem::remove_all(out);
}
BENCHMARK(BM_GenerateAll)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BuildAllPieces(benchmark::State& state) {
  auto entries = assetgen::LoadCatalogue(std::string(TESSARO_SOURCE_ASSETS) + "/catalogue.csv");
  assetgen::Fonts fonts;
  for (auto _ : state)
    for (const auto& e : entries) benchmark::DoNotOptimize(assetgen::BuildPiece(e, fonts));
}
BENCHMARK(BM_BuildAllPieces)->Unit(benchmark::kMillisecond);

void BM_MusicSynthAndEncode(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(assetgen::EncodeMp3(assetgen::MakeSound("gameBgm.mp3")));
}
BENCHMARK(BM_MusicSynthAndEncode)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
