// Cost of the layer's per-frame calls on the headless back end: one frame's lock, copy,
// unlock and flip at 320 x 240, and the frame-rate readout's text.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/chain_rules.h"
#include "platform/headless/controls.h"
#include "platform/platform.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

LRESULT CALLBACK BenchProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// The program's window and flip chain, made afresh for each run of a benchmark: other
// benchmarks of the same program reset the layer between theirs.
struct Display {
  LPDIRECTDRAWSURFACE7 primary = nullptr;
  LPDIRECTDRAWSURFACE7 back = nullptr;

  Display() {
    headless::Reset();
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = BenchProc;
    windowClass.lpszClassName = "bench";
    RegisterClassA(&windowClass);
    const HWND window = CreateWindowExA(0, "bench", "bench", WS_POPUP, 0, 0, 640, 480, nullptr,
                                        nullptr, nullptr, nullptr);
    ShowWindow(window, SW_SHOWDEFAULT);
    LPDIRECTDRAW7 directDraw = nullptr;
    DirectDrawCreateEx(nullptr, reinterpret_cast<LPVOID*>(&directDraw), IID_IDirectDraw7, nullptr);
    directDraw->SetCooperativeLevel(window, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE);
    directDraw->SetDisplayMode(kWidth, kHeight, 32, 0, 0);
    DDSURFACEDESC2 description = plat::emulated::FlipChainRequest();
    directDraw->CreateSurface(&description, &primary, nullptr);
    DDSCAPS2 caps = {};
    caps.dwCaps = DDSCAPS_BACKBUFFER;
    primary->GetAttachedSurface(&caps, &back);
  }
};

// Lock, 240 row copies at the pitch, unlock, flip (which the headless controls record).
void BM_LayerFrameCopyAndFlip(benchmark::State& state) {
  const Display display;
  std::vector<std::uint32_t> frame(static_cast<std::size_t>(kWidth) * kHeight, 0x00336699u);
  for (auto _ : state) {
    DDSURFACEDESC2 description;
    std::memset(&description, 0, sizeof description);
    description.dwSize = sizeof description;
    if (display.back->Lock(nullptr, &description, 0, nullptr) != DD_OK) {
      state.SkipWithError("lock failed");
      break;
    }
    auto* destination = static_cast<std::uint8_t*>(description.lpSurface);
    for (int y = 0; y < kHeight; ++y) {
      std::memcpy(destination + static_cast<std::ptrdiff_t>(y) * description.lPitch,
                  frame.data() + static_cast<std::size_t>(y) * kWidth, kWidth * 4);
    }
    display.back->Unlock(nullptr);
    display.primary->Flip(nullptr, 0);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_LayerFrameCopyAndFlip);

// The readout: device context, background mode, colour, "60.0 fps", release.
void BM_LayerReadoutText(benchmark::State& state) {
  const Display display;
  for (auto _ : state) {
    HDC dc = nullptr;
    if (display.back->GetDC(&dc) != DD_OK) {
      state.SkipWithError("GetDC failed");
      break;
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    TextOutA(dc, 0, 0, "60.0 fps", 8);
    display.back->ReleaseDC(dc);
  }
}
BENCHMARK(BM_LayerReadoutText);

}  // namespace
