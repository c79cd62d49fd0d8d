// Shared between the parts of the Windows layer (our DirectDraw object, our surfaces, the
// real display under them); not for anyone else.
#pragma once

#include <ddraw.h>
#include <windows.h>

#include <cstdint>

#include "platform/chain_rules.h"

namespace plat::win32 {

// Every surface of ours holds 32-bit 0x00RRGGBB pixels, and the desktop must show those.
using emulated::DescribePixels;
using emulated::kBitsPerPixel;
using emulated::kBlueMask;
using emulated::kBytesPerPixel;
using emulated::kGreenMask;
using emulated::kRedMask;
using emulated::QueryOne;

// The desktop's own mode, as the real display reports it.
struct DesktopMode {
  int width = 0;  // in pixels
  int height = 0;
  bool rgb32 = false;  // 32 bits a pixel, laid out as our surfaces are
  DWORD refreshHz = 0;
};

// The real display (screen.cpp): the system's DirectDraw in exclusive mode at the desktop's
// own mode. Results are the real calls' own.
HRESULT ScreenOpen();
HRESULT ScreenSetCooperativeLevel(HWND window, DWORD flags);
HRESULT ScreenDesktopMode(DesktopMode& mode);
// Makes the real flip chain, at the desktop's size.
HRESULT ScreenCreateChain();
// Shows a picture of ours on the whole screen: scaled into the real back buffer, flipped.
HRESULT ScreenPresent(const std::uint8_t* pixels, int width, int height, int pitch);
// Waits after a flip of ours for as long as the pacing rule asks.
void ScreenPace();
// True while the real chain is lost (the screen was taken away).
bool ScreenLost();
HRESULT ScreenRestore();
HRESULT ScreenTestCooperativeLevel();
HRESULT ScreenMonitorFrequency(DWORD* hertz);
HRESULT ScreenWaitForVerticalBlank(DWORD flags, HANDLE event);

// Our flip chain (surface.cpp): a primary surface and one back buffer in memory of ours.
HRESULT CreateChain(int width, int height, LPDIRECTDRAWSURFACE7* primary);
bool ChainExists();
bool ChainSizeIs(int width, int height);
// Marks both surfaces lost, as a change of the mode they were made for does.
void LoseChain();
// Restores both surfaces, and the real chain under them if it was lost.
HRESULT RestoreChain();

}  // namespace plat::win32
