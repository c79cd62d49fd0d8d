// The real display under our DirectDraw: the system's own DirectDraw in exclusive mode,
// left at the desktop's own mode, with a flip chain of the desktop's size; or, in a window,
// the window's client area through GDI. Each flip of ours scales the emulated mode's picture
// as the presentation says, into the real back buffer, flipped, or into the client area;
// then the pacing rule is told each refresh of the display until it says the next frame is
// due, so that the flips keep to 60 a second on faster displays.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/hresult_names.h"
#include "platform/kit/notice.h"
#include "platform/kit/pace.h"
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
  LPDIRECTDRAW7 ddraw;           // the system's DirectDraw object, once made
  LPDIRECTDRAWSURFACE7 primary;  // its flip chain at the desktop's size, on the whole screen
  LPDIRECTDRAWSURFACE7 back;     // that chain's back buffer, where each picture is scaled
  ScaleScratch scratch;          // the scale step's memory, kept from frame to frame
  StartOptions options;          // how the frames are shown, as the command line asked
  bool windowed;                 // shown in the window now, else on the whole screen
  HWND window;                   // the program's window, once it asked for exclusive control
  DWORD exclusiveFlags;          // the exclusive level it asked for
  int modeWidth;                 // the emulated mode's size, once a chain was made for it
  int modeHeight;
  std::vector<std::uint32_t> client;  // the window's client area as each frame fills it
  ScaleSource shown;                  // the picture shown last: our chain's front buffer
  int outputWidth;                    // the size it was shown at, screen or client area
  int outputHeight;
  PaceState pace;           // what the pacing rule keeps from flip to flip
  std::int64_t periodNs;    // the display's refresh period
  RefreshClock clock;       // the display's refreshes, where waiting for the vertical
                            // blank does not wait
  HANDLE timer;             // what a pace waits on; null: Sleep instead
  LARGE_INTEGER frequency;  // ticks a second of the performance counter
  std::string noticeText;   // F12's notice, drawn over each output until noticeUntil
  ULONGLONG noticeUntil;    // GetTickCount64 when it stops standing
  NoticeLayout notice;      // where it stands on the output it was laid out for
  int noticeFor[6];         // that output's size and the picture's place on it
  std::vector<std::uint32_t> noticeText1x;  // its text at the font's own size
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

// Says why the system's DirectDraw cannot be had, before the program's own box.
HRESULT NoDirectDraw(const std::string& what, DWORD error) {
  std::fprintf(stderr, "the system's DirectDraw cannot be used: %s: %s\n", what.c_str(),
               DescribeSystemError(error).c_str());
  std::fflush(stderr);
  return DDERR_NODIRECTDRAWSUPPORT;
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
  ShotStart();
  // The system's own library by its full path, never one lying in the program's folder.
  char path[kPathBytes];
  const UINT length = GetSystemDirectoryA(path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) {
    return NoDirectDraw("the system's folder is not known", GetLastError());
  }
  std::strcpy(path + length, "\\ddraw.dll");
  const HMODULE library = LoadLibraryA(path);
  if (library == nullptr) {
    return NoDirectDraw(std::string(path) + " could not be loaded", GetLastError());
  }
  // Through the untyped function pointer, which any function's address may pass.
  const auto create = reinterpret_cast<CreateFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(library, "DirectDrawCreateEx")));
  if (create == nullptr) {
    return NoDirectDraw(std::string(path) + " has no DirectDrawCreateEx", GetLastError());
  }
  const HRESULT result =
      create(nullptr, reinterpret_cast<LPVOID*>(&screen.ddraw), IID_IDirectDraw7, nullptr);
  if (result != DD_OK) {
    screen.ddraw = nullptr;
    std::fprintf(stderr, "the system's DirectDraw could not be opened: %s\n",
                 DescribeResult(result).c_str());
    std::fflush(stderr);
  }
  return result;
}

void ScreenConfigure(const StartOptions& options) {
  screen.options = options;
  screen.windowed = options.window;
}

// The program's window goes under our procedure before the system's DirectDraw takes it
// over, whose own procedure then lies over ours and gives ours back when it lets go.
HRESULT ScreenSetCooperativeLevel(HWND window, DWORD flags) {
  if ((flags & DDSCL_EXCLUSIVE) == 0) return screen.ddraw->SetCooperativeLevel(window, flags);
  WindowAdopt(window);
  screen.window = window;
  screen.exclusiveFlags = flags;
  if (screen.windowed) return screen.ddraw->SetCooperativeLevel(window, DDSCL_NORMAL);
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

namespace {

HRESULT CreateRealChain() {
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
  if (result != DD_OK) DropChain();
  return result;
}

// F12's notice over the output, never in the frame, for kNoticeShowMs from the present
// after its save ended.
void DrawNoticeOn(const ScaleOutput& output) {
  std::string text;
  if (ShotTakeNotice(text)) {
    screen.noticeText = text;
    screen.noticeUntil = GetTickCount64() + kNoticeShowMs;
    screen.noticeFor[0] = -1;
  }
  if (screen.noticeText.empty()) return;
  if (GetTickCount64() >= screen.noticeUntil) {
    screen.noticeText.clear();
    return;
  }
  const Rect picture = PresentRect(output.width, output.height, screen.shown.width,
                                   screen.shown.height, screen.options.presentation.scale);
  const int place[6] = {output.width, output.height, picture.x,
                        picture.y,    picture.width, picture.height};
  if (!std::equal(place, place + 6, screen.noticeFor)) {
    screen.notice = LayOutNotice(screen.noticeText, output.width, output.height, picture);
    std::copy(place, place + 6, screen.noticeFor);
  }
  DrawNoticeOver(screen.notice, output.pixels, output.width, output.height, output.pitch,
                 screen.noticeText1x);
}

HRESULT PresentOnScreen() {
  if (screen.back == nullptr) return DDERR_SURFACELOST;
  DDSURFACEDESC2 description;
  std::memset(&description, 0, sizeof description);
  description.dwSize = sizeof description;
  HRESULT result =
      screen.back->Lock(nullptr, &description, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr);
  if (result != DD_OK) return result;
  const ScaleOutput output{
      static_cast<std::uint8_t*>(description.lpSurface), static_cast<int>(description.dwWidth),
      static_cast<int>(description.dwHeight), static_cast<int>(description.lPitch)};
  const bool scaled =
      ScaleToOutput(screen.shown, output, screen.options.presentation, screen.scratch);
  if (scaled) DrawNoticeOn(output);
  screen.back->Unlock(nullptr);
  if (!scaled) return DDERR_WRONGMODE;
  screen.outputWidth = output.width;
  screen.outputHeight = output.height;
  do {
    result = screen.primary->Flip(nullptr, DDFLIP_WAIT);
  } while (result == DDERR_WASSTILLDRAWING);
  return result;
}

// The picture scaled to the client area's size, then drawn into the window by GDI; nothing
// while the window has no client area (minimised).
HRESULT PresentInWindow() {
  RECT area;
  if (screen.window == nullptr || !GetClientRect(screen.window, &area)) return DD_OK;
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  if (width <= 0 || height <= 0 || width > kScaleMaxOutputWidth) return DD_OK;
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (screen.client.size() != pixels) screen.client.assign(pixels, 0);
  const ScaleOutput output{reinterpret_cast<std::uint8_t*>(screen.client.data()), width, height,
                           width * kBytesPerPixel};
  if (!ScaleToOutput(screen.shown, output, screen.options.presentation, screen.scratch)) {
    return DD_OK;
  }
  DrawNoticeOn(output);
  screen.outputWidth = width;
  screen.outputHeight = height;
  BITMAPINFO info;
  std::memset(&info, 0, sizeof info);
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = static_cast<WORD>(kBitsPerPixel);
  info.bmiHeader.biCompression = BI_RGB;
  const HDC dc = GetDC(screen.window);
  if (dc == nullptr) return DD_OK;
  SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                    static_cast<UINT>(height), screen.client.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(screen.window, dc);
  return DD_OK;
}

}  // namespace

HRESULT ScreenCreateChain(int modeWidth, int modeHeight) {
  screen.modeWidth = modeWidth;
  screen.modeHeight = modeHeight;
  ShotPrepare(modeWidth, modeHeight);
  LearnRefreshPeriod();
  MakeTimer();
  WindowShowMode(modeWidth, modeHeight, screen.windowed);
  if (screen.windowed) return DD_OK;
  return CreateRealChain();
}

HRESULT ScreenPresent(const std::uint8_t* pixels, int width, int height, int pitch) {
  screen.shown = ScaleSource{pixels, width, height, pitch};
  return screen.windowed ? PresentInWindow() : PresentOnScreen();
}

void ScreenRepaint() {
  if (screen.shown.pixels == nullptr) return;
  if (screen.windowed) {
    PresentInWindow();
  } else if (!ScreenLost()) {
    PresentOnScreen();
  }
}

bool ScreenWindowed() { return screen.windowed; }

void ScreenLeaveFullScreen() {
  DropChain();
  screen.ddraw->SetCooperativeLevel(screen.window, DDSCL_NORMAL);
  screen.windowed = true;
}

// Where the exclusive level or the chain is refused, the window stays.
HRESULT ScreenEnterFullScreen() {
  HRESULT result = screen.ddraw->SetCooperativeLevel(screen.window, screen.exclusiveFlags);
  if (result == DD_OK) result = CreateRealChain();
  if (result != DD_OK) {
    DropChain();
    screen.ddraw->SetCooperativeLevel(screen.window, DDSCL_NORMAL);
    return result;
  }
  screen.windowed = false;
  return DD_OK;
}

bool ScreenModeSize(int& width, int& height) {
  width = screen.modeWidth;
  height = screen.modeHeight;
  return width > 0 && height > 0;
}

void ScreenSaveShot() {
  if (screen.shown.pixels == nullptr || screen.outputWidth <= 0) return;
  ShotSave(screen.shown, screen.outputWidth, screen.outputHeight, screen.options.presentation);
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
  if (screen.windowed) return false;
  return screen.primary == nullptr || screen.primary->IsLost() == DDERR_SURFACELOST ||
         screen.back->IsLost() == DDERR_SURFACELOST;
}

// Surfaces made in a display mode that has since changed (the user chose another desktop
// size) cannot be restored; a chain of the new size takes their place.
HRESULT ScreenRestore() {
  if (screen.windowed) return DD_OK;
  if (screen.primary != nullptr) {
    const HRESULT result = screen.ddraw->RestoreAllSurfaces();
    if (result != DDERR_WRONGMODE) return result;
    DropChain();
  }
  LearnRefreshPeriod();
  return CreateRealChain();
}

HRESULT ScreenTestCooperativeLevel() { return screen.ddraw->TestCooperativeLevel(); }

HRESULT ScreenMonitorFrequency(DWORD* hertz) { return screen.ddraw->GetMonitorFrequency(hertz); }

HRESULT ScreenWaitForVerticalBlank(DWORD flags, HANDLE event) {
  return screen.ddraw->WaitForVerticalBlank(flags, event);
}

}  // namespace plat::win32
