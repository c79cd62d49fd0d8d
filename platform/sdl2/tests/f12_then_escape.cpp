// A small program of the saver's tests, written against the Windows calls as the demo makes
// them: a full-screen window and a flip chain at 320 x 240 x 32 on SDL's offscreen driver,
// one frame flipped, then F12 and Escape put into SDL's queue at once. It flips on until the
// quit message, and so ends while the picture is being saved; "quit at NS" on standard
// output says when, on the steady clock. Exit code 0, or 2 with the step that failed named
// on standard error. FFX_TEST_SAVE_DELAY_MS, where set, holds the
// save that long before it starts, so that a run can end past the saver's bound.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/platform.h"
#include "platform/sdl2/shot.h"

namespace {

constexpr int kExitStepFailed = 2;
constexpr int kModeWidth = 320;
constexpr int kModeHeight = 240;

int g_delayMs = 0;  // how long the save is held before it starts

void HoldSave() { std::this_thread::sleep_for(std::chrono::milliseconds(g_delayMs)); }

LRESULT CALLBACK ProgramProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) PostQuitMessage(0);
  if (message == WM_KEYDOWN && wParam == VK_ESCAPE) PostMessageA(window, WM_CLOSE, 0, 0);
  return DefWindowProcA(window, message, wParam, lParam);
}

int Failed(const char* step) {
  std::fprintf(stderr, "f12_then_escape: %s failed\n", step);
  return kExitStepFailed;
}

void PushKey(bool down, SDL_Keycode key, SDL_Scancode scancode) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.type = event.type;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.sym = key;
  event.key.keysym.scancode = scancode;
  SDL_PushEvent(&event);
}

bool Flip(IDirectDrawSurface7* primary, IDirectDrawSurface7* back, DWORD colour) {
  DDSURFACEDESC2 desc = {};
  desc.dwSize = sizeof(desc);
  if (back->Lock(nullptr, &desc, 0, nullptr) != DD_OK) return false;
  auto* base = static_cast<unsigned char*>(desc.lpSurface);
  for (int y = 0; y < kModeHeight; ++y) {
    auto* row = reinterpret_cast<DWORD*>(base + static_cast<long>(y) * desc.lPitch);
    for (int x = 0; x < kModeWidth; ++x) row[x] = colour + static_cast<DWORD>(x);
  }
  back->Unlock(nullptr);
  return primary->Flip(nullptr, 0) == DD_OK;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  if (const char* delay = std::getenv("FFX_TEST_SAVE_DELAY_MS")) g_delayMs = std::atoi(delay);
  if (g_delayMs > 0) plat::SetShotHook(HoldSave);
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = ProgramProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = "f12class";
  if (RegisterClassA(&windowClass) == 0) return Failed("RegisterClassA");
  const HWND window =
      CreateWindowExA(0, "f12class", "f12", WS_POPUP, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                      GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return Failed("CreateWindowExA");
  ShowWindow(window, show);
  IDirectDraw7* directDraw = nullptr;
  if (DirectDrawCreateEx(nullptr, reinterpret_cast<LPVOID*>(&directDraw), IID_IDirectDraw7,
                         nullptr) != DD_OK ||
      directDraw->SetCooperativeLevel(window, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE) != DD_OK ||
      directDraw->SetDisplayMode(kModeWidth, kModeHeight, 32, 0, 0) != DD_OK) {
    return Failed("the display mode");
  }
  DDSURFACEDESC2 desc = {};
  desc.dwSize = sizeof(desc);
  desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  desc.dwBackBufferCount = 1;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  IDirectDrawSurface7* primary = nullptr;
  IDirectDrawSurface7* back = nullptr;
  DDSCAPS2 caps = {};
  caps.dwCaps = DDSCAPS_BACKBUFFER;
  if (directDraw->CreateSurface(&desc, &primary, nullptr) != DD_OK ||
      primary->GetAttachedSurface(&caps, &back) != DD_OK) {
    return Failed("the flip chain");
  }
  if (!Flip(primary, back, 0x00204060u)) return Failed("the first flip");
  PushKey(true, SDLK_F12, SDL_SCANCODE_F12);
  PushKey(false, SDLK_F12, SDL_SCANCODE_F12);
  PushKey(true, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  PushKey(false, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  MSG message;
  for (DWORD frame = 0;; ++frame) {
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        // When the program's end began, on the clock the test reads too.
        std::printf("quit at %lld\n",
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                               std::chrono::steady_clock::now().time_since_epoch())
                                               .count()));
        std::fflush(stdout);
        return static_cast<int>(message.wParam);
      }
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    Flip(primary, back, frame);
  }
}
