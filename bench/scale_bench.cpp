// The scale step that puts the 320 x 240 mode on a whole screen, beside a memcpy of the
// same number of bytes between two buffers, for each common output size: the step writes
// every byte of the output once and reads only the small picture, so it should cost about
// what the copy does: by each scaling and sampling of the presentation rule.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/kit/scale.h"

namespace {

constexpr int kModeWidth = 320;
constexpr int kModeHeight = 240;

std::size_t OutputBytes(const benchmark::State& state) {
  return static_cast<std::size_t>(state.range(0)) * static_cast<std::size_t>(state.range(1)) * 4;
}

void OutputSizes(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"width", "height"});
  bench->Args({1024, 768});
  bench->Args({1920, 1080});
  bench->Args({3840, 2160});
}

// Each scaling (integer, aspect, stretch) and sampling (sharp, smooth) the options give.
void Presentations(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"width", "height", "scale", "smooth"});
  for (const auto& size : {std::pair{1024, 768}, std::pair{1920, 1080}, std::pair{3840, 2160}}) {
    for (int scale = 0; scale < 3; ++scale) {
      for (int smooth = 0; smooth < 2; ++smooth) {
        bench->Args({size.first, size.second, scale, smooth});
      }
    }
  }
}

void BM_PresentToOutput(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  plat::Presentation presentation;
  presentation.scale = static_cast<plat::ScaleMode>(state.range(2));
  presentation.sampling = state.range(3) != 0 ? plat::Sampling::kSmooth : plat::Sampling::kSharp;
  std::vector<std::uint32_t> mode(static_cast<std::size_t>(kModeWidth) * kModeHeight);
  for (std::size_t i = 0; i < mode.size(); ++i)
    mode[i] = static_cast<std::uint32_t>(i * 2654435761u);
  std::vector<std::uint8_t> output(OutputBytes(state), 1);
  plat::ScaleScratch scratch;
  const plat::ScaleSource source{reinterpret_cast<const std::uint8_t*>(mode.data()), kModeWidth,
                                 kModeHeight, kModeWidth * 4};
  const plat::ScaleOutput target{output.data(), width, height, width * 4};
  for (auto _ : state) {
    if (!plat::ScaleToOutput(source, target, presentation, scratch)) {
      state.SkipWithError("the output was refused");
      break;
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * OutputBytes(state)));
}
BENCHMARK(BM_PresentToOutput)->Apply(Presentations);

void BM_MemcpyOutput(benchmark::State& state) {
  std::vector<std::uint8_t> source(OutputBytes(state));
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(i * 131u);
  std::vector<std::uint8_t> destination(OutputBytes(state), 1);
  for (auto _ : state) {
    std::memcpy(destination.data(), source.data(), source.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * OutputBytes(state)));
}
BENCHMARK(BM_MemcpyOutput)->Apply(OutputSizes);

}  // namespace
