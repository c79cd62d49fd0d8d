// Decode speed of the PCX reader on a 2048 x 2048 three-plane run-length picture, half flat
// blocks and half noise. Each run of the benchmark writes the picture into the system's
// temporary folder, never into the folder the benchmarks run in, and removes it at its end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "image/pcx.h"

namespace {

constexpr int kSide = 2048;
constexpr int kBlock = 128;  // flat and noisy blocks alternate like a chequerboard

// A scratch file of this process's own in the temporary folder, removed when it goes.
class ScratchFile {
 public:
  ScratchFile()
      : path_(std::filesystem::temp_directory_path() /
              ("pcx_bench_2048-" + std::to_string(getpid()) + ".pcx")) {}
  ~ScratchFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  std::string Name() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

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
  const ScratchFile scratch;
  const std::string file = scratch.Name();
  if (!PCX_SaveRgb(file.c_str(), source.data(), kSide, kSide)) {
    state.SkipWithError("cannot write the benchmark picture");
    return;
  }
  std::vector<std::uint32_t> dest(source.size());
  for (auto _ : state) {
    PcxStatus status = PCX_OK;
    if (!PCX_Load(file.c_str(), dest.data(), dest.size() * 4, nullptr, nullptr, &status)) {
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
