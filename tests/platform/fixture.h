// Helpers shared by the layer's tests: a window procedure that records what reaches it,
// and the program's usual window and flip chain.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "platform/chain_rules.h"
#include "platform/headless/controls.h"
#include "platform/platform.h"

namespace fixture {

struct Seen {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Everything the recording procedure received, in order.
inline std::vector<Seen> seen;
// Answers a message itself when it returns a value; otherwise the default handling runs.
inline std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> answer;

inline LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  seen.push_back(Seen{window, message, wParam, lParam});
  if (answer) {
    if (const std::optional<LRESULT> result = answer(window, message, wParam, lParam)) {
      return *result;
    }
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

inline int CountSeen(UINT message) {
  int count = 0;
  for (const Seen& s : seen) count += s.message == message ? 1 : 0;
  return count;
}

// Index of the first message of this kind in `seen`, or -1.
inline int FirstSeen(UINT message) {
  for (std::size_t i = 0; i < seen.size(); ++i) {
    if (seen[i].message == message) return static_cast<int>(i);
  }
  return -1;
}

inline ATOM RegisterRecordingClass(const char* name = "fixture") {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = RecordingProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.lpszClassName = name;
  return RegisterClassA(&windowClass);
}

// A popup window of the recording class (registered on first use), not shown yet.
inline HWND MakeWindow() {
  RegisterRecordingClass();
  return CreateWindowExA(0, "fixture", "fixture", WS_POPUP, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                         GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, GetModuleHandleA(nullptr),
                         nullptr);
}

struct Chain {
  LPDIRECTDRAW7 directDraw = nullptr;
  LPDIRECTDRAWSURFACE7 primary = nullptr;
  LPDIRECTDRAWSURFACE7 back = nullptr;
};

inline DDSURFACEDESC2 ChainDescription() { return plat::emulated::FlipChainRequest(); }

// The display set-up the program makes: object, exclusive level, mode, chain, back buffer.
inline void MakeChain(HWND window, Chain& chain, DWORD width = 320, DWORD height = 240) {
  ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<LPVOID*>(&chain.directDraw),
                               IID_IDirectDraw7, nullptr),
            DD_OK);
  ASSERT_EQ(chain.directDraw->SetCooperativeLevel(
                window, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE | DDSCL_ALLOWMODEX),
            DD_OK);
  ASSERT_EQ(chain.directDraw->SetDisplayMode(width, height, 32, 0, 0), DD_OK);
  DDSURFACEDESC2 description = ChainDescription();
  ASSERT_EQ(chain.directDraw->CreateSurface(&description, &chain.primary, nullptr), DD_OK);
  DDSCAPS2 caps = {};
  caps.dwCaps = DDSCAPS_BACKBUFFER;
  ASSERT_EQ(chain.primary->GetAttachedSurface(&caps, &chain.back), DD_OK);
}

// Locks `surface`, hands the description to `use`, unlocks.
inline void WithLock(LPDIRECTDRAWSURFACE7 surface,
                     const std::function<void(const DDSURFACEDESC2&)>& use) {
  DDSURFACEDESC2 description;
  std::memset(&description, 0, sizeof description);
  description.dwSize = sizeof description;
  ASSERT_EQ(surface->Lock(nullptr, &description, 0, nullptr), DD_OK);
  use(description);
  ASSERT_EQ(surface->Unlock(nullptr), DD_OK);
}

inline std::uint32_t* PixelRow(const DDSURFACEDESC2& description, int y) {
  return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(description.lpSurface) +
                                          static_cast<std::ptrdiff_t>(y) * description.lPitch);
}

// Fills the whole surface with one pixel value.
inline void Fill(LPDIRECTDRAWSURFACE7 surface, std::uint32_t pixel) {
  WithLock(surface, [pixel](const DDSURFACEDESC2& d) {
    for (DWORD y = 0; y < d.dwHeight; ++y) {
      std::uint32_t* row = PixelRow(d, static_cast<int>(y));
      for (DWORD x = 0; x < d.dwWidth; ++x) row[x] = pixel;
    }
  });
}

}  // namespace fixture
