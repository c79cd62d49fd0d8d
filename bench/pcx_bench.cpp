// Decode speed of the PCX reader on a 2048 x 2048 three-plane run-length picture, half flat
// blocks and half noise. The file is written once, to "pcx_bench_2048.pcx" in the working
// directory, and left there so that other decoders can be timed on the same bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "image/pcx.h"

namespace {

constexpr int kSide = 2048;
constexpr int kBlock = 128;  // flat and noisy blocks alternate like a chequerboard
const char* const kFile = "pcx_bench_2048.pcx";

std::vector<std::uint32_t> BenchPixels() {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kSide) * kSide);
  std::uint32_t state = 0x2545F491u;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      std::uint32_t p;
      if ((x / kBlock + y / kBlock) % 2 == 0) {
        p = static_cast<std::uint32_t>(x / kBlock * 16) << 16 |
            static_cast<std::uint32_t>(y / kBlock * 16) << 8 | 0x80u;
      } else {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        p = state & 0xFFFFFFu;
      }
      pixels[static_cast<std::size_t>(y) * kSide + x] = p;
    }
  }
  return pixels;
}

void BM_PcxLoad2048(benchmark::State& state) {
  const std::vector<std::uint32_t> source = BenchPixels();
  if (!PCX_SaveRgb(kFile, source.data(), kSide, kSide)) {
    state.SkipWithError("cannot write the benchmark picture");
    return;
  }
  std::vector<std::uint32_t> dest(source.size());
  for (auto _ : state) {
    PcxStatus status = PCX_OK;
    if (!PCX_Load(kFile, dest.data(), dest.size() * 4, nullptr, nullptr, &status)) {
      state.SkipWithError(PCX_StatusText(status));
      return;
    }
    benchmark::DoNotOptimize(dest.data());
    benchmark::ClobberMemory();
  }
  if (dest != source) state.SkipWithError("decoded pixels differ from the source");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(dest.size() * 4));
}
BENCHMARK(BM_PcxLoad2048)->Unit(benchmark::kMillisecond);

}  // namespace
