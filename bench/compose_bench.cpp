// What composing a frame costs against what moving its bytes costs: BM_Compose is one
// FFX_Render on the default pictures in steady state, BM_MemcpyFrame one plain copy of the
// 307,200 bytes of a frame between two buffers. BM_ComposeOnPath gives each code path, and
// BM_ComposeLayer each layer alone on each path, to show where the time of a frame goes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/default_pictures.h"
#include "effects/ffx.h"
#include "effects/ffx_render_paths.h"

namespace {

constexpr std::size_t kFrameBytes = sizeof(std::uint32_t) * FFX_FRAME_WIDTH * FFX_FRAME_HEIGHT;
constexpr int kWarmUpFrames = 200;  // past the first frames, into the steady haze
const char* const kPathNames[FFX_PATH_COUNT] = {"plain", "sse2", "avx2"};
const char* const kLayerNames[FFX_LAYER_COUNT] = {"background above bands", "bands", "wave",
                                                   "smoothing"};

// A frame buffer as the program allocates it: from the heap, every byte zero.
std::uint32_t* NewFrameBuffer() {
  void* memory = std::calloc(1, kFrameBytes);
  return static_cast<std::uint32_t*>(memory);
}

// Composes frames on the given path, or one layer of them when layer is not negative;
// BM_Compose takes the path FFX_Render picks by itself.
void Compose(benchmark::State& state, int path, int layer) {
  static const int chosenPath = FFX_GetRenderPath();
  if (!LoadDefaultPictures()) {
    state.SkipWithError("cannot load the default pictures");
    return;
  }
  if (!FFX_SetRenderPath(path < 0 ? chosenPath : path)) {
    state.SkipWithError("path not available on this machine");
    return;
  }
  std::uint32_t* frameBuffer = NewFrameBuffer();
  FFX_SetFrameCounter(0);
  for (int n = 0; n < kWarmUpFrames; ++n) FFX_Render(frameBuffer);
  for (auto _ : state) {
    if (layer < 0) {
      FFX_Render(frameBuffer);
    } else {
      FFX_RenderLayer(frameBuffer, layer);
    }
    benchmark::ClobberMemory();
  }
  if (layer < 0) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFrameBytes);
  }
  std::free(frameBuffer);
}

void BM_Compose(benchmark::State& state) { Compose(state, -1, -1); }
BENCHMARK(BM_Compose);

void BM_ComposeOnPath(benchmark::State& state) {
  const int path = static_cast<int>(state.range(0));
  state.SetLabel(kPathNames[path]);
  Compose(state, path, -1);
}
BENCHMARK(BM_ComposeOnPath)->DenseRange(FFX_PATH_PLAIN, FFX_PATH_COUNT - 1);

// Arguments: the layer, then the path.
void BM_ComposeLayer(benchmark::State& state) {
  const int layer = static_cast<int>(state.range(0));
  const int path = static_cast<int>(state.range(1));
  state.SetLabel(std::string(kLayerNames[layer]) + " " + kPathNames[path]);
  Compose(state, path, layer);
}
BENCHMARK(BM_ComposeLayer)
    ->ArgsProduct({benchmark::CreateDenseRange(0, FFX_LAYER_COUNT - 1, 1),
                   benchmark::CreateDenseRange(FFX_PATH_PLAIN, FFX_PATH_COUNT - 1, 1)});

void BM_MemcpyFrame(benchmark::State& state) {
  std::uint32_t* source = NewFrameBuffer();
  std::uint32_t* destination = NewFrameBuffer();
  for (std::size_t k = 0; k < kFrameBytes / sizeof(std::uint32_t); ++k) {
    source[k] = static_cast<std::uint32_t>(k);
  }
  for (auto _ : state) {
    std::memcpy(destination, source, kFrameBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFrameBytes);
  std::free(source);
  std::free(destination);
}
BENCHMARK(BM_MemcpyFrame);

}  // namespace
