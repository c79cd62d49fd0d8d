// F12's shown picture by the kit's steps into files kept in memory: the rows of the scale step
// compressed by the PNG writer, for the common outputs and the largest, sharp and smooth.
// Bytes per second are of the picture's pixels; the writer's memory stays that of a row.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kit/shot_save.h"

namespace {

constexpr int kModeWidth = 320;
constexpr int kModeHeight = 240;

// Files that only count their bytes.
class CountedFiles final : public plat::ShotFiles {
 public:
  std::size_t bytes = 0;
  plat::FileResult MakeFolder(const std::string&, std::string&) override {
    return plat::FileResult::kDone;
  }
  plat::FileResult Create(int, const std::string&, std::string&) override {
    return plat::FileResult::kDone;
  }
  plat::FileResult Write(int, const std::uint8_t*, std::size_t count, std::string&) override {
    bytes += count;
    return plat::FileResult::kDone;
  }
  plat::FileResult Close(int, std::string&) override { return plat::FileResult::kDone; }
  plat::FileResult Rename(const std::string&, const std::string&, std::string&) override {
    return plat::FileResult::kDone;
  }
  void Remove(const std::string&) override {}
  char Separator() const override { return '/'; }
};

void BM_SaveShot(benchmark::State& state) {
  std::vector<std::uint32_t> mode(static_cast<std::size_t>(kModeWidth) * kModeHeight);
  for (std::size_t i = 0; i < mode.size(); ++i) {
    mode[i] = static_cast<std::uint32_t>(i % 997 < 500 ? 0x203040u : i * 40503u) & 0xFFFFFFu;
  }
  plat::ShotPicture picture;
  picture.frame = {reinterpret_cast<const std::uint8_t*>(mode.data()), kModeWidth, kModeHeight,
                   kModeWidth * 4};
  picture.outputWidth = static_cast<int>(state.range(0));
  picture.outputHeight = static_cast<int>(state.range(1));
  picture.presentation = {plat::ScaleMode::kAspect,
                          state.range(2) != 0 ? plat::Sampling::kSmooth : plat::Sampling::kSharp};
  plat::ShotWork work;
  CountedFiles files;
  for (auto _ : state) {
    files.bytes = 0;
    const plat::ShotOutcome outcome = plat::SaveShotFiles(picture, "/bench", files, work);
    if (outcome.problem != plat::ShotProblem::kNone) state.SkipWithError("not saved");
    benchmark::DoNotOptimize(files.bytes);
  }
  state.SetBytesProcessed(state.iterations() * picture.outputWidth * picture.outputHeight * 4);
  state.counters["file_bytes"] = static_cast<double>(files.bytes);
}
BENCHMARK(BM_SaveShot)
    ->ArgNames({"width", "height", "smooth"})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Args({3840, 2160, 0})
    ->Args({16384, 16384, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
