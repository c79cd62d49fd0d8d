// What the display costs per frame on the headless back end: BM_CopyFrame is one
// DDRAW_CopyFrame into a back buffer whose pitch is wider than a row (compare it with
// BM_MemcpyFrame from the same run), BM_CopyFrameNoGap the same into one whose rows follow
// each other without a gap; BM_Frame is a whole frame of the main loop with the readout on:
// compose, copy, flip.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "display/settings.h"
#include "bench/default_pictures.h"
#include "display/display.h"
#include "effects/ffx.h"
#include "platform/headless/controls.h"
#include "platform/platform.h"

namespace {

LRESULT CALLBACK BenchProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// Sets up a window, the frame buffer and the display as WinMain does, with surfaces of the
// back end's own pitch or of the given one. The layer gives one flip chain a process, so each
// benchmark starts from a fresh layer and leaves one.
void SetUpDisplayWithPitch(int pitch) {
  headless::Reset();
  headless::SetPitch(pitch);
  headless::SetClockPerFlip(true);
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = BenchProc;
  windowClass.lpszClassName = "frame-bench";
  RegisterClassA(&windowClass);
  const HWND window = CreateWindowExA(0, "frame-bench", "frame-bench", WS_POPUP, 0, 0, 640, 480,
                                      nullptr, nullptr, nullptr, nullptr);
  ShowWindow(window, SW_SHOWDEFAULT);
  if (g_frameBuffer == nullptr) {
    g_frameBuffer = static_cast<unsigned char*>(std::calloc(1, FRAME_BYTES));
  }
  if (SCREEN_BPP == 8 && g_stagingBuffer == nullptr) {
    g_stagingBuffer = static_cast<std::uint32_t*>(
        std::calloc(static_cast<std::size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT, 4));
  }
  if (DDRAW_Init(SCREEN_WIDTH, SCREEN_HEIGHT, 32, window) != 1) {
    std::fprintf(stderr, "frame_bench: the display could not be set up\n");
  }
}

void SetUpDisplay(const benchmark::State&) { SetUpDisplayWithPitch(0); }
void SetUpDisplayNoGap(const benchmark::State&) { SetUpDisplayWithPitch(SCREEN_WIDTH * 4); }

void TearDownDisplay(const benchmark::State&) { headless::Reset(); }

void CopyFrames(benchmark::State& state, bool gap) {
  const std::int32_t pitch = DDRAW_GetPitch();
  if (gap ? pitch <= SCREEN_WIDTH * 4 : pitch != SCREEN_WIDTH * 4) {
    state.SkipWithError(gap ? "no back buffer with a pitch wider than a row"
                            : "no back buffer with a pitch of one row");
    return;
  }
  for (int i = 0; i < FRAME_BYTES; ++i) g_frameBuffer[i] = static_cast<unsigned char>(i * 7);
  for (auto _ : state) {
    DDRAW_CopyFrame();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * FRAME_BYTES);
}

void BM_CopyFrame(benchmark::State& state) { CopyFrames(state, true); }
BENCHMARK(BM_CopyFrame)->Setup(SetUpDisplay)->Teardown(TearDownDisplay);

void BM_CopyFrameNoGap(benchmark::State& state) { CopyFrames(state, false); }
BENCHMARK(BM_CopyFrameNoGap)->Setup(SetUpDisplayNoGap)->Teardown(TearDownDisplay);

void BM_Frame(benchmark::State& state) {
  if (SCREEN_BPP != 32 || !LoadDefaultPictures()) {
    state.SkipWithError("needs the composition and the default pictures");
    return;
  }
  DDRAW_ToggleFps();  // the readout on, as Space leaves it
  auto* frame = reinterpret_cast<std::uint32_t*>(g_frameBuffer);
  for (auto _ : state) {
    FFX_Render(frame);
    DDRAW_CopyFrame();
    DDRAW_Flip();
  }
  DDRAW_ToggleFps();
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Frame)->Setup(SetUpDisplay)->Teardown(TearDownDisplay);

}  // namespace
