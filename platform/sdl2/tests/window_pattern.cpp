// A small program of the layer's tests, written only against the Windows calls as the
// demo makes them: a full-screen window, a flip chain at 320 x 240 x 32, and a known
// pattern flipped until Escape is pressed. It exits with the quit message's code (0);
// a failing step is named on standard error and gives exit code 2.
//
// B shows a message box owned by the window ("Pattern box" under the caption "Box"). Once
// it is dismissed, Escape no longer closes the window, and Q ends the program: with exit
// code 3, or 4 if a key message of Return, Space or Escape (the keys that dismiss a box)
// reached the window after the box.
#include <cstdio>

#include "platform/platform.h"
#include "platform/sdl2/tests/pattern.h"

namespace {

constexpr int kExitStepFailed = 2;
constexpr int kExitAfterBox = 3;
constexpr int kExitBoxKeyArrived = 4;

LONG g_active = 0;             // wParam of the latest WM_ACTIVATEAPP
bool g_afterBox = false;       // the message box has been shown and dismissed
bool g_boxKeyArrived = false;  // a dismissing key's message came after the box

bool DismissesBox(WPARAM key) { return key == VK_RETURN || key == VK_SPACE || key == VK_ESCAPE; }

LRESULT CALLBACK PatternWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      PostQuitMessage(0);
      break;
    case WM_ACTIVATEAPP:
      g_active = static_cast<LONG>(wParam);
      break;
    case WM_SETCURSOR:
      SetCursor(nullptr);
      return 1;
    case WM_KEYDOWN:
    case WM_KEYUP:
      if (g_afterBox) {
        g_boxKeyArrived = g_boxKeyArrived || DismissesBox(wParam);
        if (message == WM_KEYDOWN && wParam == 'Q') {
          PostQuitMessage(g_boxKeyArrived ? kExitBoxKeyArrived : kExitAfterBox);
        }
      } else if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
        PostMessageA(window, WM_CLOSE, 0, 0);
      } else if (message == WM_KEYDOWN && wParam == 'B') {
        MessageBoxA(window, "Pattern box\n", "Box", MB_OK);
        g_afterBox = true;
      }
      break;
    case WM_CHAR:
      g_boxKeyArrived =
          g_boxKeyArrived || (g_afterBox && (wParam == '\r' || wParam == ' ' || wParam == 0x1B));
      break;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

int Failed(const char* step, HRESULT result) {
  std::fprintf(stderr, "window_pattern: %s failed (0x%08lx)\n", step,
               static_cast<unsigned long>(static_cast<DWORD>(result)));
  return kExitStepFailed;
}

// Draws the pattern into the back buffer at the pitch the lock gives.
void DrawPattern(IDirectDrawSurface7* back) {
  DDSURFACEDESC2 desc = {};
  desc.dwSize = sizeof(desc);
  if (back->Lock(nullptr, &desc, 0, nullptr) != DD_OK) return;
  auto* base = static_cast<unsigned char*>(desc.lpSurface);
  for (int y = 0; y < sdl2test::kPatternHeight; ++y) {
    auto* row = reinterpret_cast<DWORD*>(base + static_cast<long>(y) * desc.lPitch);
    for (int x = 0; x < sdl2test::kPatternWidth; ++x) row[x] = sdl2test::PatternPixel(x, y);
  }
  back->Unlock(nullptr);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  WNDCLASSA windowClass = {};
  windowClass.style = CS_VREDRAW | CS_HREDRAW;
  windowClass.lpfnWndProc = PatternWndProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.lpszClassName = "patternclass";
  if (RegisterClassA(&windowClass) == 0) return Failed("RegisterClassA", 0);

  const int height = GetSystemMetrics(SM_CYSCREEN);
  const int width = GetSystemMetrics(SM_CXSCREEN);
  HWND window = CreateWindowExA(0, "patternclass", "pattern", WS_POPUP, 0, 0, width, height,
                                nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return Failed("CreateWindowExA", 0);
  ShowWindow(window, showCommand);
  UpdateWindow(window);
  SetFocus(window);

  IDirectDraw7* directDraw = nullptr;
  HRESULT result = DirectDrawCreateEx(nullptr, reinterpret_cast<LPVOID*>(&directDraw),
                                      IID_IDirectDraw7, nullptr);
  if (result != DD_OK) return Failed("DirectDrawCreateEx", result);
  result = directDraw->SetCooperativeLevel(window,
                                           DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE | DDSCL_ALLOWMODEX);
  if (result != DD_OK) return Failed("SetCooperativeLevel", result);
  result = directDraw->SetDisplayMode(sdl2test::kPatternWidth, sdl2test::kPatternHeight, 32, 0, 0);
  if (result != DD_OK) return Failed("SetDisplayMode", result);

  DDSURFACEDESC2 desc = {};
  desc.dwSize = sizeof(desc);
  desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  desc.dwBackBufferCount = 1;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  IDirectDrawSurface7* primary = nullptr;
  result = directDraw->CreateSurface(&desc, &primary, nullptr);
  if (result != DD_OK) return Failed("CreateSurface", result);
  DDSCAPS2 caps = {};
  caps.dwCaps = DDSCAPS_BACKBUFFER;
  IDirectDrawSurface7* back = nullptr;
  result = primary->GetAttachedSurface(&caps, &back);
  if (result != DD_OK) return Failed("GetAttachedSurface", result);

  MSG message = {};
  for (;;) {
    if (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!GetMessageA(&message, nullptr, 0, 0)) break;
      TranslateMessage(&message);
      DispatchMessageA(&message);
    } else if (g_active) {
      DrawPattern(back);
      while (primary->Flip(nullptr, 0) == DDERR_WASSTILLDRAWING) {
      }
    } else {
      WaitMessage();
    }
  }
  return static_cast<int>(message.wParam);
}
