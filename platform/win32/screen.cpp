// The real display under our DirectDraw: the system's own DirectDraw in exclusive mode,
// left at the desktop's own mode, with a flip chain of the desktop's size. Each flip of
// ours scales the emulated mode's picture into the real back buffer and flips the real
// chain; then the pacing rule is told each refresh of the display until it says the next
// frame is due, so that the flips keep to 60 a second on faster displays.
#include <cstring>
#include <vector>

#include "platform/kit/pace.h"
#include "platform/kit/scale.h"
#include "platform/win32/internal.h"

// After <windows.h>, which it builds on: the timer resolution.
#include <mmsystem.h>

namespace plat::win32 {
namespace {

using CreateFunction = HRESULT(WINAPI*)(GUID*, LPVOID*, REFIID, IUnknown*);

// The display is taken to refresh this many times a second when it does not say; rates of
// 0 and 1 are the system's words for "the hardware's default".
constexpr DWORD kDefaultRefreshHz = 60;
constexpr DWORD kLowestKnownRefreshHz = 2;
// A pace never waits longer than this, whatever the rule answers.
constexpr std::int64_t kLongestPaceNs = kNsPerSecond / 4;
// CreateWaitableTimerExW's flag for a timer that keeps to well under a millisecond
// (Windows 10 version 1803 on); older systems refuse it and get a plain timer.
constexpr DWORD kHighResolutionTimer = 0x00000002;
// Bytes of the path of the system's DirectDraw library.
constexpr UINT kPathBytes = MAX_PATH + 16;

struct ScreenState {
  LPDIRECTDRAW7 ddraw;             // the system's DirectDraw object, once made
  LPDIRECTDRAWSURFACE7 primary;    // its flip chain at the desktop's size, once made
  LPDIRECTDRAWSURFACE7 back;       // that chain's back buffer, where each picture is scaled
  std::vector<std::uint32_t> row;  // the scale step's row buffer: one row of the desktop
  PaceState pace;                  // what the pacing rule keeps from flip to flip
  std::int64_t periodNs;           // the display's refresh period
  RefreshClock clock;              // the display's refreshes, where waiting for the vertical
                                   // blank does not wait
  HANDLE timer;                    // what a pace waits on; null: Sleep instead
  LARGE_INTEGER frequency;         // ticks a second of the performance counter
};

ScreenState screen;

std::int64_t NowNs() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  const std::int64_t ticks = now.QuadPart;
  const std::int64_t perSecond = screen.frequency.QuadPart;
  return ticks / perSecond * kNsPerSecond + ticks % perSecond * kNsPerSecond / perSecond;
}

void WaitNs(std::int64_t ns) {
  if (ns > kLongestPaceNs) ns = kLongestPaceNs;
  if (screen.timer != nullptr) {
    LARGE_INTEGER due;
    due.QuadPart = -(ns / 100);  // relative, in units of 100 ns
    if (SetWaitableTimer(screen.timer, &due, 0, nullptr, nullptr, FALSE)) {
      WaitForSingleObject(screen.timer, static_cast<DWORD>(kLongestPaceNs / 1000000));
      return;
    }
  }
  Sleep(static_cast<DWORD>(ns / 1000000));
}

// The refresh period: the desktop mode's rate, else the monitor's, else the default.
void LearnRefreshPeriod() {
  DesktopMode mode;
  DWORD hertz = 0;
  if (ScreenDesktopMode(mode) == DD_OK) hertz = mode.refreshHz;
  if (hertz < kLowestKnownRefreshHz && screen.ddraw->GetMonitorFrequency(&hertz) != DD_OK) {
    hertz = 0;
  }
  if (hertz < kLowestKnownRefreshHz) hertz = kDefaultRefreshHz;
  screen.periodNs = kNsPerSecond / hertz;
}

void MakeTimer() {
  if (screen.timer != nullptr) return;
  QueryPerformanceFrequency(&screen.frequency);
  screen.timer = CreateWaitableTimerExW(nullptr, nullptr, kHighResolutionTimer, TIMER_ALL_ACCESS);
  if (screen.timer == nullptr) {
    // A plain timer keeps to the system's clock interrupt, by default 15.6 ms apart: a
    // millisecond one is asked for, for as long as the program runs.
    timeBeginPeriod(1);
    screen.timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
  }
}

bool IsRgb32(const DDPIXELFORMAT& format) {
  return (format.dwFlags & DDPF_RGB) != 0 && (format.dwFlags & DDPF_PALETTEINDEXED8) == 0 &&
         format.dwRGBBitCount == kBitsPerPixel && format.dwRBitMask == kRedMask &&
         format.dwGBitMask == kGreenMask && format.dwBBitMask == kBlueMask;
}

void DropChain() {
  if (screen.back != nullptr) screen.back->Release();
  if (screen.primary != nullptr) screen.primary->Release();
  screen.back = nullptr;
  screen.primary = nullptr;
}

}  // namespace

HRESULT ScreenOpen() {
  if (screen.ddraw != nullptr) return DD_OK;
  // The system's own library by its full path, never one lying in the program's folder.
  char path[kPathBytes];
  const UINT length = GetSystemDirectoryA(path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return DDERR_NODIRECTDRAWSUPPORT;
  std::strcpy(path + length, "\\ddraw.dll");
  const HMODULE library = LoadLibraryA(path);
  if (library == nullptr) return DDERR_NODIRECTDRAWSUPPORT;
  // Through the untyped function pointer, which any function's address may pass.
  const auto create = reinterpret_cast<CreateFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(library, "DirectDrawCreateEx")));
  if (create == nullptr) return DDERR_NODIRECTDRAWSUPPORT;
  const HRESULT result =
      create(nullptr, reinterpret_cast<LPVOID*>(&screen.ddraw), IID_IDirectDraw7, nullptr);
  if (result != DD_OK) screen.ddraw = nullptr;
  return result;
}

HRESULT ScreenSetCooperativeLevel(HWND window, DWORD flags) {
  return screen.ddraw->SetCooperativeLevel(window, flags);
}

HRESULT ScreenDesktopMode(DesktopMode& mode) {
  DDSURFACEDESC2 description;
  std::memset(&description, 0, sizeof description);
  description.dwSize = sizeof description;
  const HRESULT result = screen.ddraw->GetDisplayMode(&description);
  if (result != DD_OK) return result;
  mode.width = static_cast<int>(description.dwWidth);
  mode.height = static_cast<int>(description.dwHeight);
  mode.rgb32 = IsRgb32(description.ddpfPixelFormat);
  mode.refreshHz = description.dwRefreshRate;
  return DD_OK;
}

HRESULT ScreenCreateChain() {
  DDSURFACEDESC2 description = emulated::FlipChainRequest();
  HRESULT result = screen.ddraw->CreateSurface(&description, &screen.primary, nullptr);
  if (result != DD_OK) {
    screen.primary = nullptr;
    return result;
  }
  DDSCAPS2 caps;
  std::memset(&caps, 0, sizeof caps);
  caps.dwCaps = DDSCAPS_BACKBUFFER;
  result = screen.primary->GetAttachedSurface(&caps, &screen.back);
  if (result != DD_OK) {
    screen.back = nullptr;
    DropChain();
    return result;
  }

  std::memset(&description, 0, sizeof description);
  description.dwSize = sizeof description;
  result = screen.back->GetSurfaceDesc(&description);
  if (result == DD_OK && (!IsRgb32(description.ddpfPixelFormat) ||
                          description.dwWidth > static_cast<DWORD>(kScaleMaxOutputWidth))) {
    result = DDERR_INVALIDPIXELFORMAT;
  }
  if (result != DD_OK) {
    DropChain();
    return result;
  }
  screen.row.assign(description.dwWidth, 0);
  LearnRefreshPeriod();
  MakeTimer();
  return DD_OK;
}

HRESULT ScreenPresent(const std::uint8_t* pixels, int width, int height, int pitch) {
  if (screen.back == nullptr) return DDERR_SURFACELOST;
  DDSURFACEDESC2 description;
  std::memset(&description, 0, sizeof description);
  description.dwSize = sizeof description;
  HRESULT result =
      screen.back->Lock(nullptr, &description, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr);
  if (result != DD_OK) return result;
  // The desktop's mode may have been changed under the chain by someone else; the row
  // buffer holds one row of the size the chain was made at.
  const bool fits = description.dwWidth <= screen.row.size();
  const ScaleSource source{pixels, width, height, pitch};
  const ScaleOutput output{
      static_cast<std::uint8_t*>(description.lpSurface), static_cast<int>(description.dwWidth),
      static_cast<int>(description.dwHeight), static_cast<int>(description.lPitch)};
  const bool scaled = fits && ScaleToOutput(source, output, screen.row.data());
  screen.back->Unlock(nullptr);
  if (!scaled) return DDERR_WRONGMODE;
  do {
    result = screen.primary->Flip(nullptr, DDFLIP_WAIT);
  } while (result == DDERR_WASSTILLDRAWING);
  return result;
}

namespace {

// The next refresh of the display, and when it came. Where the wait for the vertical blank
// holds, that is the refresh it waited for; where it comes back at once (measured: much
// sooner than the display refreshes, or it fails), refreshes are kept by the clock, one
// period apart, never bursting to catch up.
std::int64_t NextRefresh() {
  if (!screen.clock.on) {
    const bool waited = screen.ddraw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr) == DD_OK;
    const std::int64_t now = NowNs();
    if (!waited) {
      StartRefreshClock(screen.clock, screen.pace, now);
    } else {
      ClockIfUnheld(screen.clock, screen.pace, now, screen.periodNs);
    }
    return now;
  }
  const std::int64_t refresh = NextClockedRefresh(screen.clock, NowNs(), screen.periodNs);
  const std::int64_t now = NowNs();
  if (refresh > now) WaitNs(refresh - now);
  return refresh;
}

}  // namespace

// Until the rule says the next frame is due, the display shows this one at each refresh.
void ScreenPace() {
  bool due = false;
  while (!due) due = PaceRefresh(screen.pace, NextRefresh(), screen.periodNs);
}

// Also true when the chain is gone: one that could not be made again after a mode change.
bool ScreenLost() {
  return screen.primary == nullptr || screen.primary->IsLost() == DDERR_SURFACELOST ||
         screen.back->IsLost() == DDERR_SURFACELOST;
}

// Surfaces made in a display mode that has since changed (the user chose another desktop
// size) cannot be restored; a chain of the new size takes their place.
HRESULT ScreenRestore() {
  if (screen.primary == nullptr) return ScreenCreateChain();
  const HRESULT result = screen.ddraw->RestoreAllSurfaces();
  if (result != DDERR_WRONGMODE) return result;
  DropChain();
  return ScreenCreateChain();
}

HRESULT ScreenTestCooperativeLevel() { return screen.ddraw->TestCooperativeLevel(); }

HRESULT ScreenMonitorFrequency(DWORD* hertz) { return screen.ddraw->GetMonitorFrequency(hertz); }

HRESULT ScreenWaitForVerticalBlank(DWORD flags, HANDLE event) {
  return screen.ddraw->WaitForVerticalBlank(flags, event);
}

}  // namespace plat::win32
