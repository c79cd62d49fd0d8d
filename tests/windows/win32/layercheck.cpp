// layercheck: drives the Windows layer's DirectDraw, linked in place of the system's as in
// the program, through the calls the program makes, the ones the layer must refuse (the
// shared table of cases of both layers among them), and
// what the surfaces must hold afterwards: the result of each call, the order in which the
// checks meet (arguments, lost, busy), the real GDI drawing into a surface, the buffers a
// flip exchanges, and flips in a row with their rate and cost. One line a step on standard
// output; exit code 0 when every step gave what it should, 1 otherwise.
#include <ddraw.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/chain_rules.h"
#include "platform/hresult_names.h"
#include "platform/win32/internal.h"
#include "tests/platform/ddraw_cases.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr DWORD kDepth = 32;
constexpr DWORD kFlags = DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE | DDSCL_ALLOWMODEX;
// Size of the surface description in a 32-bit build, which a 64-bit one must refuse.
constexpr DWORD kDescSize32 = 124;
// Flips made in a row, and timed.
constexpr int kTimedFlips = 120;
// Flips made while a save waits, and how long the save may take once let go.
constexpr int kFlipsWhileSaving = 30;
constexpr DWORD kSaveLimitMs = 20000;
// Bits of a key message's lParam: Alt is down; the key was down before.
constexpr LPARAM kAltDown = LPARAM{1} << 29;
constexpr LPARAM kReleased = LPARAM{3} << 30;
constexpr LPARAM kRepeatBit = LPARAM{1} << 30;
// Where the readout's text goes, and how many of its pixels at least.
constexpr int kTextRows = 20;
constexpr int kTextColumns = 80;
constexpr int kMinimumInk = 20;
constexpr std::uint32_t kWhite = 0x00FFFFFFu;

struct CheckState {
  HWND window;       // the full-screen popup
  int desktopWidth;  // the screen before and after the mode
  int desktopHeight;
  LPDIRECTDRAW7 ddraw;           // our DirectDraw object
  LPDIRECTDRAWSURFACE7 primary;  // its flip chain
  LPDIRECTDRAWSURFACE7 back;
  int failures;   // steps that did not give what they should
  int layerKeys;  // messages of the layer's own keys (Return, F12) that reached the window
  int otherKeys;  // messages of other keys that reached it
};
CheckState g_check = {};

void Report(bool ok, const char* what, const char* detail) {
  std::printf("%s %s%s%s\n", ok ? "ok  " : "FAIL", what, detail[0] != '\0' ? ": " : "", detail);
  std::fflush(stdout);
  if (!ok) ++g_check.failures;
}

void Expect(const char* what, HRESULT got, HRESULT want) {
  const std::string detail =
      got == want ? "" : plat::DescribeResult(got) + ", expected " + plat::DescribeResult(want);
  Report(got == want, what, detail.c_str());
}

// One case of the shared table, named by the call it makes.
void ExpectCase(const char* call, const char* what, HRESULT got, HRESULT want) {
  char label[160];
  std::snprintf(label, sizeof label, "%s: %s", call, what);
  Expect(label, got, want);
}

struct Step {
  const char* what;
  HRESULT want;
  std::function<HRESULT()> call;
};

void Run(const std::vector<Step>& steps) {
  for (const Step& step : steps) Expect(step.what, step.call(), step.want);
}

DDSURFACEDESC2 LockDescription(DWORD size = sizeof(DDSURFACEDESC2)) {
  DDSURFACEDESC2 description;
  std::memset(&description, 0, sizeof description);
  description.dwSize = size;
  return description;
}

HRESULT LockOnly(LPDIRECTDRAWSURFACE7 surface, LPRECT rect = nullptr,
                 DWORD size = sizeof(DDSURFACEDESC2)) {
  DDSURFACEDESC2 description = LockDescription(size);
  return surface->Lock(rect, &description, 0, nullptr);
}

// Fills a whole surface with one pixel value; false when it cannot be locked.
bool Fill(LPDIRECTDRAWSURFACE7 surface, std::uint32_t pixel) {
  DDSURFACEDESC2 description = LockDescription();
  if (surface->Lock(nullptr, &description, 0, nullptr) != DD_OK) return false;
  for (int y = 0; y < kHeight; ++y) {
    auto* row =
        reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(description.lpSurface) +
                                         static_cast<std::ptrdiff_t>(y) * description.lPitch);
    for (int x = 0; x < kWidth; ++x) row[x] = pixel;
  }
  surface->Unlock(nullptr);
  return true;
}

// Counts the pixels of a surface equal to `pixel`, inside and outside the top-left corner.
bool CountPixels(LPDIRECTDRAWSURFACE7 surface, std::uint32_t pixel, int& corner, int& elsewhere) {
  corner = elsewhere = 0;
  DDSURFACEDESC2 description = LockDescription();
  if (surface->Lock(nullptr, &description, 0, nullptr) != DD_OK) return false;
  for (int y = 0; y < kHeight; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        static_cast<const std::uint8_t*>(description.lpSurface) +
        static_cast<std::ptrdiff_t>(y) * description.lPitch);
    for (int x = 0; x < kWidth; ++x) {
      if ((row[x] & 0x00FFFFFFu) != pixel) continue;
      ++(y < kTextRows && x < kTextColumns ? corner : elsewhere);
    }
  }
  surface->Unlock(nullptr);
  return true;
}

std::uint32_t FirstPixel(LPDIRECTDRAWSURFACE7 surface) {
  DDSURFACEDESC2 description = LockDescription();
  if (surface->Lock(nullptr, &description, 0, nullptr) != DD_OK) return 0xFFFFFFFFu;
  const std::uint32_t pixel = *static_cast<const std::uint32_t*>(description.lpSurface);
  surface->Unlock(nullptr);
  return pixel;
}

void PumpMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// The window's own procedure, as the program's: it counts the keys that reach it.
LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const bool key = message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN ||
                   message == WM_SYSKEYUP || message == WM_CHAR || message == WM_SYSCHAR;
  if (key)
    ++(wParam == VK_RETURN || wParam == VK_F11 || wParam == VK_F12 || wParam == '\r'
           ? g_check.layerKeys
           : g_check.otherKeys);
  return DefWindowProcA(window, message, wParam, lParam);
}

bool MakeWindow(HINSTANCE instance) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = CountingProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = "layercheck";
  if (RegisterClassA(&windowClass) == 0) return false;
  g_check.desktopWidth = GetSystemMetrics(SM_CXSCREEN);
  g_check.desktopHeight = GetSystemMetrics(SM_CYSCREEN);
  g_check.window =
      CreateWindowExA(0, "layercheck", "layercheck", WS_POPUP, 0, 0, g_check.desktopWidth,
                      g_check.desktopHeight, nullptr, nullptr, instance, nullptr);
  if (g_check.window == nullptr) return false;
  ShowWindow(g_check.window, SW_SHOWNORMAL);
  UpdateWindow(g_check.window);
  SetFocus(g_check.window);
  PumpMessages();
  return true;
}

// The shared table of cases first, then what only this layer's object can be asked.
void CheckCreation() {
  for (const ddcases::CreateCase& c : ddcases::kCreateCases) {
    bool placeRight = false;
    ExpectCase("DirectDrawCreateEx", c.what, ddcases::ObjectAnswer(c, placeRight), c.expected);
    if (!placeRight) Report(false, c.what, "the object's place holds the wrong thing");
  }
  Expect("DirectDrawCreateEx for the default display",
         DirectDrawCreateEx(nullptr, reinterpret_cast<LPVOID*>(&g_check.ddraw), IID_IDirectDraw7,
                            nullptr),
         DD_OK);

  void* asked = nullptr;
  Expect("QueryInterface of the DirectDraw object for IDirectDraw7",
         g_check.ddraw->QueryInterface(IID_IDirectDraw7, &asked), DD_OK);
  Report(asked == g_check.ddraw, "it answers with the object itself", "");
  Expect("QueryInterface of the DirectDraw object for a surface",
         g_check.ddraw->QueryInterface(IID_IDirectDrawSurface7, &asked), E_NOINTERFACE);
  Report(asked == nullptr, "a refused QueryInterface leaves its answer null", "");
}

// A case of the shared table; the one that makes the chain keeps it for the steps after.
void ExpectSurfaceCase(const ddcases::SurfaceCase& c) {
  bool placeRight = false;
  ExpectCase("CreateSurface", c.what,
             ddcases::ObjectAnswer(g_check.ddraw, g_check.window, c, placeRight, &g_check.primary),
             c.expected);
  if (!placeRight) Report(false, c.what, "the surface's place holds the wrong thing");
}

ddcases::ChainOf MadeChain() { return {g_check.ddraw, g_check.primary, g_check.back}; }

void CheckControlAndModes() {
  LPDIRECTDRAW7 dd = g_check.ddraw;
  Expect("SetDisplayMode before any cooperative level",
         dd->SetDisplayMode(kWidth, kHeight, kDepth, 0, 0), DDERR_NOEXCLUSIVEMODE);
  for (const ddcases::SurfaceCase& c : ddcases::kSurfaceCases) {
    if (c.level == ddcases::Level::None) ExpectSurfaceCase(c);
  }
  for (const ddcases::LevelCase& c : ddcases::kLevelCases) {
    ExpectCase("SetCooperativeLevel", c.what, ddcases::ObjectAnswer(dd, g_check.window, c),
               c.expected);
  }
  for (const ddcases::ModeCase& c : ddcases::kModeCases) {
    ExpectCase("SetDisplayMode", c.what, ddcases::ObjectAnswer(dd, g_check.window, c), c.expected);
  }
  const DWORD wide = static_cast<DWORD>(g_check.desktopWidth) + 1;
  const DWORD tall = static_cast<DWORD>(g_check.desktopHeight) + 1;
  Run({
      {"SetCooperativeLevel exclusive full-screen (0x51)", DD_OK,
       [=] { return dd->SetCooperativeLevel(g_check.window, kFlags); }},
      {"SetDisplayMode one column wider than the desktop", DDERR_INVALIDMODE,
       [=] { return dd->SetDisplayMode(wide, kHeight, kDepth, 0, 0); }},
      {"SetDisplayMode one row taller than the desktop", DDERR_INVALIDMODE,
       [=] { return dd->SetDisplayMode(kWidth, tall, kDepth, 0, 0); }},
      {"SetDisplayMode at the desktop's own size", DD_OK,
       [=] {
         return dd->SetDisplayMode(static_cast<DWORD>(g_check.desktopWidth),
                                   static_cast<DWORD>(g_check.desktopHeight), kDepth, 0, 0);
       }},
      {"SetDisplayMode 320 x 240 x 32", DD_OK,
       [=] { return dd->SetDisplayMode(kWidth, kHeight, kDepth, 0, 0); }},
      {"RestoreAllSurfaces before there is any", DD_OK, [=] { return dd->RestoreAllSurfaces(); }},
  });
  PumpMessages();
  char detail[96];
  std::snprintf(detail, sizeof detail, "%d x %d", GetSystemMetrics(SM_CXSCREEN),
                GetSystemMetrics(SM_CYSCREEN));
  Report(GetSystemMetrics(SM_CXSCREEN) == g_check.desktopWidth &&
             GetSystemMetrics(SM_CYSCREEN) == g_check.desktopHeight,
         "the display keeps the desktop's own mode", detail);
  DDSURFACEDESC2 mode = LockDescription();
  const HRESULT result = dd->GetDisplayMode(&mode);
  std::snprintf(detail, sizeof detail, "0x%08lx: %lu x %lu x %lu at %lu Hz",
                static_cast<unsigned long>(result), static_cast<unsigned long>(mode.dwWidth),
                static_cast<unsigned long>(mode.dwHeight),
                static_cast<unsigned long>(mode.ddpfPixelFormat.dwRGBBitCount),
                static_cast<unsigned long>(mode.dwRefreshRate));
  Report(result == DD_OK && mode.dwWidth == kWidth && mode.dwHeight == kHeight &&
             mode.ddpfPixelFormat.dwRGBBitCount == kDepth &&
             mode.dwRefreshRate == plat::emulated::kModeRefreshHz,
         "GetDisplayMode gives the emulated mode", detail);
}

void CheckChain() {
  for (const ddcases::SurfaceCase& c : ddcases::kSurfaceCases) {
    if (c.level != ddcases::Level::None) ExpectSurfaceCase(c);
  }
  Report(ddcases::TakeLevel(g_check.ddraw, g_check.window, ddcases::Level::Exclusive),
         "exclusive full-screen again after the cases at the normal level", "");
  if (g_check.primary == nullptr) return;
  Run({
      {"GetAttachedSurface of the back buffer", DD_OK,
       [] {
         DDSCAPS2 caps = {DDSCAPS_BACKBUFFER, 0, 0, {0}};
         return g_check.primary->GetAttachedSurface(&caps, &g_check.back);
       }},
      {"QueryInterface of a surface for IUnknown", DD_OK,
       [] {
         void* asked = nullptr;
         const HRESULT result = g_check.back->QueryInterface(IID_IUnknown, &asked);
         return result == DD_OK && asked != g_check.back ? E_FAIL : result;
       }},
      {"QueryInterface of a surface for IDirectDraw7", E_NOINTERFACE,
       [] {
         void* asked = nullptr;
         return g_check.back->QueryInterface(IID_IDirectDraw7, &asked);
       }},
  });
  if (g_check.primary == nullptr || g_check.back == nullptr) return;
  for (const ddcases::AttachedCase& c : ddcases::kAttachedCases) {
    bool placeRight = false;
    ExpectCase("GetAttachedSurface", c.what, ddcases::ObjectAnswer(MadeChain(), c, placeRight),
               c.expected);
    if (!placeRight) Report(false, c.what, "the surface's place holds the wrong thing");
  }
}

void CheckLock() {
  for (const ddcases::LockCase& c : ddcases::kLockCases) {
    ExpectCase("Lock", c.what, ddcases::ObjectAnswer(MadeChain(), c), c.expected);
  }
  LPDIRECTDRAWSURFACE7 back = g_check.back;
  DDSURFACEDESC2 description = LockDescription();
  const HRESULT result = back->Lock(nullptr, &description, 0, nullptr);
  char detail[128];
  std::snprintf(detail, sizeof detail, "0x%08lx: %lu x %lu, pitch %ld, %lu bits %08lx %08lx %08lx",
                static_cast<unsigned long>(result), static_cast<unsigned long>(description.dwWidth),
                static_cast<unsigned long>(description.dwHeight),
                static_cast<long>(description.lPitch),
                static_cast<unsigned long>(description.ddpfPixelFormat.dwRGBBitCount),
                static_cast<unsigned long>(description.ddpfPixelFormat.dwRBitMask),
                static_cast<unsigned long>(description.ddpfPixelFormat.dwGBitMask),
                static_cast<unsigned long>(description.ddpfPixelFormat.dwBBitMask));
  Report(result == DD_OK && description.dwWidth == kWidth && description.dwHeight == kHeight &&
             description.lPitch >= kWidth * 4 && description.lpSurface != nullptr &&
             description.ddpfPixelFormat.dwRGBBitCount == kDepth &&
             description.ddpfPixelFormat.dwRBitMask == 0x00FF0000u &&
             description.ddpfPixelFormat.dwGBitMask == 0x0000FF00u &&
             description.ddpfPixelFormat.dwBBitMask == 0x000000FFu,
         "Lock of the back buffer: the mode's size, its pitch, 32-bit pixels", detail);
  Run({
      {"Lock while locked", DDERR_SURFACEBUSY, [=] { return LockOnly(back); }},
      {"GetDC while locked", DDERR_SURFACEBUSY,
       [=] {
         HDC dc = nullptr;
         return back->GetDC(&dc);
       }},
      {"Flip while the back buffer is locked", DDERR_SURFACEBUSY,
       [] { return g_check.primary->Flip(nullptr, 0); }},
      {"Unlock", DD_OK, [=] { return back->Unlock(nullptr); }},
      {"Unlock when not locked", DDERR_NOTLOCKED, [=] { return back->Unlock(nullptr); }},
      {"Lock with the 32-bit build's description size", DDERR_INVALIDPARAMS,
       [=] { return LockOnly(back, nullptr, kDescSize32); }},
  });
}

void CheckDeviceContext() {
  LPDIRECTDRAWSURFACE7 back = g_check.back;
  Report(Fill(back, 0), "the back buffer cleared to black", "");
  HDC dc = nullptr;
  Expect("GetDC without a place for it", back->GetDC(nullptr), DDERR_INVALIDPARAMS);
  Expect("GetDC of the back buffer", back->GetDC(&dc), DD_OK);
  Run({
      {"GetDC while its device context is out", DDERR_DCALREADYCREATED,
       [=] {
         HDC second = nullptr;
         return back->GetDC(&second);
       }},
      {"Lock while its device context is out", DDERR_SURFACEBUSY, [=] { return LockOnly(back); }},
      {"Flip while its device context is out", DDERR_SURFACEBUSY,
       [] { return g_check.primary->Flip(nullptr, 0); }},
  });
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  Report(TextOutA(dc, 0, 0, "60.0 fps", 8) != FALSE, "TextOutA on the surface's device context",
         "");
  const HDC other = CreateCompatibleDC(nullptr);
  Expect("ReleaseDC of another device context", back->ReleaseDC(other), DDERR_INVALIDPARAMS);
  DeleteDC(other);
  Expect("ReleaseDC", back->ReleaseDC(dc), DD_OK);
  Expect("ReleaseDC again", back->ReleaseDC(dc), DDERR_NODC);

  int corner = 0, elsewhere = 0;
  const bool locked = CountPixels(back, kWhite, corner, elsewhere);
  char detail[96];
  std::snprintf(detail, sizeof detail, "%d white pixels in the corner, %d elsewhere", corner,
                elsewhere);
  Report(locked && corner >= kMinimumInk && elsewhere == 0,
         "the text is in the surface's pixels, top left", detail);

  // A device context starts from the defaults each time, whatever its last user set.
  if (back->GetDC(&dc) == DD_OK) {
    std::snprintf(detail, sizeof detail, "text colour 0x%06lx, background mode %d",
                  static_cast<unsigned long>(GetTextColor(dc)), GetBkMode(dc));
    Report(GetTextColor(dc) == RGB(0, 0, 0) && GetBkMode(dc) == OPAQUE,
           "the next GetDC gives a device context in its default state", detail);
    back->ReleaseDC(dc);
  }
}

void CheckFlip() {
  LPDIRECTDRAWSURFACE7 primary = g_check.primary;
  LPDIRECTDRAWSURFACE7 back = g_check.back;
  for (const ddcases::FlipCase& c : ddcases::kFlipCases) {
    ExpectCase("Flip", c.what, ddcases::ObjectAnswer(MadeChain(), c), c.expected);
  }
  const bool filled = Fill(primary, 0x00112233u) && Fill(back, 0x00445566u);
  Expect("Flip", primary->Flip(nullptr, 0), DD_OK);
  char detail[96];
  const std::uint32_t front = FirstPixel(primary);
  const std::uint32_t behind = FirstPixel(back);
  std::snprintf(detail, sizeof detail, "front 0x%08lx, back 0x%08lx",
                static_cast<unsigned long>(front), static_cast<unsigned long>(behind));
  Report(filled && front == 0x00445566u && behind == 0x00112233u,
         "the flip exchanged the two buffers", detail);
  Run({
      {"Flip naming the back buffer", DD_OK, [=] { return primary->Flip(back, 0); }},
      {"IsLost", DD_OK, [=] { return primary->IsLost(); }},
      {"Restore of a chain that is not lost", DD_OK, [=] { return primary->Restore(); }},
      {"RestoreAllSurfaces", DD_OK, [] { return g_check.ddraw->RestoreAllSurfaces(); }},
      {"Blt, which the emulated mode does not offer", DDERR_UNSUPPORTED,
       [=] { return primary->Blt(nullptr, back, nullptr, 0, nullptr); }},
  });
}

// Processor time of this process so far, in milliseconds.
double ProcessorMs() {
  FILETIME created, ended, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
  const auto ms = [](const FILETIME& t) {
    return static_cast<double>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) |
                               t.dwLowDateTime) /
           10000.0;
  };
  return ms(kernel) + ms(user);
}

// Flips in a row, as the program makes them: each must succeed. How many a second they
// come, and the processor time each takes (the scale onto the desktop and the real flip),
// are printed for the note; the rate is the pacing rule's, which holds flips back only
// where the display does not, and is told apart by how soon the flips come back.
void MeasureFlips() {
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  const double processorStart = ProcessorMs();
  QueryPerformanceCounter(&start);
  HRESULT result = DD_OK;
  int flips = 0;
  for (; flips < kTimedFlips && result == DD_OK; ++flips) {
    Fill(g_check.back, static_cast<std::uint32_t>(flips) * 0x00010203u);
    result = g_check.primary->Flip(nullptr, 0);
    PumpMessages();
  }
  QueryPerformanceCounter(&end);
  Expect("flips in a row", result, DD_OK);
  const double seconds =
      static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
  std::printf(
      "info %d flips onto %d x %d in %.0f ms (%.1f a second), processor time %.2f ms a flip\n",
      flips, g_check.desktopWidth, g_check.desktopHeight, seconds * 1000.0, flips / seconds,
      (ProcessorMs() - processorStart) / flips);
}

// Reads a PNG file's width and height from its header; false where it is none.
bool PngSize(const std::wstring& path, unsigned& width, unsigned& height) {
  std::FILE* file = _wfopen(path.c_str(), L"rb");
  if (file == nullptr) return false;
  unsigned char header[24];
  const bool read = std::fread(header, 1, sizeof header, file) == sizeof header;
  std::fclose(file);
  const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (!read || std::memcmp(header, signature, sizeof signature) != 0) return false;
  const auto big = [&header](int at) {
    return (unsigned{header[at]} << 24) | (unsigned{header[at + 1]} << 16) |
           (unsigned{header[at + 2]} << 8) | header[at + 3];
  };
  width = big(16);
  height = big(20);
  return true;
}

// F12 with the save held back: the flips go on all the same, and once it is let go both
// files come, the frame's and the screen's sizes.
void CheckSaveOffTheFramesPath() {
  plat::win32::ShotHold(true);
  SendMessageA(g_check.window, WM_KEYDOWN, VK_F12, 1);
  SendMessageA(g_check.window, WM_KEYUP, VK_F12, 1 | kReleased);
  const long started = plat::win32::ShotsPending();
  HRESULT result = DD_OK;
  int flips = 0;
  for (; flips < kFlipsWhileSaving && result == DD_OK; ++flips) {
    result = g_check.primary->Flip(nullptr, 0);
    PumpMessages();
  }
  char detail[128];
  std::snprintf(detail, sizeof detail, "%d flips, the last 0x%08lx; saves under way %ld, then %ld",
                flips, static_cast<unsigned long>(result), started, plat::win32::ShotsPending());
  Report(started == 1 && plat::win32::ShotsPending() == 1 && result == DD_OK,
         "F12: the flips go on while the save waits", detail);
  plat::win32::ShotHold(false);
  for (DWORD waited = 0; plat::win32::ShotsPending() != 0 && waited < kSaveLimitMs; waited += 50) {
    Sleep(50);
  }
  std::wstring frame, shown;
  plat::win32::ShotLastFiles(frame, shown);
  unsigned fw = 0, fh = 0, sw = 0, sh = 0;
  const bool files = PngSize(frame, fw, fh) && PngSize(shown, sw, sh);
  std::snprintf(detail, sizeof detail, "frame %u x %u, shown %u x %u", fw, fh, sw, sh);
  Report(files && fw == kWidth && fh == kHeight &&
             sw == static_cast<unsigned>(g_check.desktopWidth) &&
             sh == static_cast<unsigned>(g_check.desktopHeight),
         "F12: both files written once the save is let go", detail);
}

// Alt+Enter to the window and back: the chain the program holds goes on locking and
// flipping in both, the desktop keeps its mode, and the window never hears the layer's keys.
void CheckSwitching() {
  const int otherBefore = g_check.otherKeys;
  for (int turn = 0; turn < 3; ++turn) {
    if (turn == 1) {
      // F11, then Alt let go before Enter while Enter repeats: each is the layer's.
      SendMessageA(g_check.window, WM_KEYDOWN, VK_F11, 1);
      SendMessageA(g_check.window, WM_KEYUP, VK_F11, 1 | kReleased);
    } else {
      SendMessageA(g_check.window, WM_SYSKEYDOWN, VK_RETURN, 1 | kAltDown);
      SendMessageA(g_check.window, WM_SYSCHAR, '\r', 1 | kAltDown);
      if (turn == 2) {
        SendMessageA(g_check.window, WM_KEYDOWN, VK_RETURN, 1 | kRepeatBit);
        SendMessageA(g_check.window, WM_CHAR, '\r', 1 | kRepeatBit);
      }
      SendMessageA(g_check.window, turn == 2 ? WM_KEYUP : WM_SYSKEYUP, VK_RETURN,
                   1 | (turn == 2 ? 0 : kAltDown) | kReleased);
    }
    PumpMessages();
    const bool filled = Fill(g_check.back, 0x00808080u);
    const HRESULT flipped = g_check.primary->Flip(nullptr, 0);
    char style[64];
    std::snprintf(style, sizeof style, "style 0x%08lx",
                  static_cast<unsigned long>(GetWindowLongPtrA(g_check.window, GWL_STYLE)));
    const bool overlapped = (GetWindowLongPtrA(g_check.window, GWL_STYLE) & WS_CAPTION) != 0;
    const bool desktopKept = GetSystemMetrics(SM_CXSCREEN) == g_check.desktopWidth &&
                             GetSystemMetrics(SM_CYSCREEN) == g_check.desktopHeight;
    const char* const what[] = {
        "Alt+Enter: in a window, the chain locks and flips",
        "F11: on the whole screen, the chain locks and flips",
        "Alt+Enter, Alt let go first: in a window again, the chain locks and flips"};
    Report(filled && flipped == DD_OK && overlapped == (turn != 1) && desktopKept, what[turn],
           style);
  }
  SendMessageA(g_check.window, WM_KEYDOWN, VK_SPACE, 1);
  char detail[96];
  std::snprintf(detail, sizeof detail, "%d of the layer's, %d others", g_check.layerKeys,
                g_check.otherKeys - otherBefore);
  Report(g_check.layerKeys == 0 && g_check.otherKeys - otherBefore == 1,
         "the window hears no key of the layer's, and the others", detail);
}

}  // namespace

int main(int argc, char** argv) {
  if (!MakeWindow(GetModuleHandleA(nullptr))) {
    std::printf("FAIL no window\n");
    return 1;
  }
  CheckCreation();
  if (g_check.ddraw == nullptr) return 1;
  CheckControlAndModes();
  CheckChain();
  if (g_check.primary == nullptr || g_check.back == nullptr) return 1;
  // "f12-then-end": a frame, F12, and the end at once, as Escape right after F12 ends the
  // demo; the script looks at the files it leaves.
  if (argc > 1 && std::strcmp(argv[1], "f12-then-end") == 0) {
    Fill(g_check.back, 0x00336699u);
    g_check.primary->Flip(nullptr, 0);
    SendMessageA(g_check.window, WM_KEYDOWN, VK_F12, 1);
    SendMessageA(g_check.window, WM_KEYUP, VK_F12, 1 | kReleased);
    std::printf("%d failed, ending while %ld saves are under way\n", g_check.failures,
                plat::win32::ShotsPending());
    std::fflush(stdout);
    return g_check.failures == 0 ? 0 : 1;
  }
  CheckLock();
  CheckDeviceContext();
  CheckFlip();
  MeasureFlips();
  CheckSaveOffTheFramesPath();
  CheckSwitching();
  std::printf("%d failed\n", g_check.failures);
  return g_check.failures == 0 ? 0 : 1;
}
