// ddprobe: a small Win32 + DirectDraw 7 program that walks the same road as the demo
// (popup window, exclusive full-screen 320x240x32, flip chain, lock, GDI text, flip) and
// writes what the system answered to "ddprobe.log" in the working directory: structure
// sizes, results, pitch, the pixel format, and the order in which window messages
// arrived between the calls. It shows a fixed test pattern that the screenshot checker
// knows, and ends with exit code 0 on Escape.
//
// With the argument "box" it instead shows, after taking the screen, a message box owned
// by the full-screen window, then exits with code 1 once the box is dismissed.
#include <ddraw.h>
#include <windows.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
// DrawPattern writes one 32-bit word for each pixel, so another depth here would need another
// pixel type there.
constexpr int kDepth = 32;
// Size of the surface description in a 32-bit build; a 64-bit build must not use it.
constexpr DWORD kDescSize32 = 124;
// Flips timed to learn whether the flip waits for the display.
constexpr int kTimedFlips = 60;
// Calls timed to learn what one costs.
constexpr int kTimedCalls = 100;
// Bytes of one formatted log line.
constexpr int kLineBytes = 256;

struct ProbeState {
  FILE* log;                     // ddprobe.log, flushed after every line
  HWND window;                   // the full-screen popup
  long messageCount;             // window messages seen so far
  int active;                    // wParam of the latest WM_ACTIVATEAPP
  bool logMessages;              // false once the main loop runs, so the log stays short
  LPDIRECTDRAW7 ddraw;           // the DirectDraw object
  LPDIRECTDRAWSURFACE7 primary;  // visible surface of the flip chain
  LPDIRECTDRAWSURFACE7 back;     // its back buffer
};
// Global because Windows calls ProbeWndProc without a pointer to this state, and does so even
// before CreateWindowExA has returned. Starting zeroed, it has no log and counts as inactive until
// WinMain and the first WM_ACTIVATEAPP fill it in.
ProbeState g_probe = {};

// Does nothing when the log could not be opened, so the probe runs on without it. A line longer
// than 255 characters is cut, but still ends properly because the newline is written apart. The
// flush keeps the last "begin" line on disk if the call after it hangs or crashes.
void Log(const char* format, ...) {
  if (g_probe.log == nullptr) return;
  char line[kLineBytes];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  std::fputs(line, g_probe.log);
  std::fputc('\n', g_probe.log);
  std::fflush(g_probe.log);
}

// Gives null for a message not listed here; the caller must test for it and print the number
// instead.
const char* MessageName(UINT message) {
  switch (message) {
    case WM_CREATE:
      return "WM_CREATE";
    case WM_DESTROY:
      return "WM_DESTROY";
    case WM_SIZE:
      return "WM_SIZE";
    case WM_MOVE:
      return "WM_MOVE";
    case WM_ACTIVATE:
      return "WM_ACTIVATE";
    case WM_SETFOCUS:
      return "WM_SETFOCUS";
    case WM_KILLFOCUS:
      return "WM_KILLFOCUS";
    case WM_ACTIVATEAPP:
      return "WM_ACTIVATEAPP";
    case WM_SHOWWINDOW:
      return "WM_SHOWWINDOW";
    case WM_SETCURSOR:
      return "WM_SETCURSOR";
    case WM_NCACTIVATE:
      return "WM_NCACTIVATE";
    case WM_PAINT:
      return "WM_PAINT";
    case WM_ERASEBKGND:
      return "WM_ERASEBKGND";
    case WM_WINDOWPOSCHANGING:
      return "WM_WINDOWPOSCHANGING";
    case WM_WINDOWPOSCHANGED:
      return "WM_WINDOWPOSCHANGED";
    case WM_DISPLAYCHANGE:
      return "WM_DISPLAYCHANGE";
    case WM_KEYDOWN:
      return "WM_KEYDOWN";
    case WM_KEYUP:
      return "WM_KEYUP";
    case WM_CHAR:
      return "WM_CHAR";
    case WM_SYSCOMMAND:
      return "WM_SYSCOMMAND";
    case WM_CLOSE:
      return "WM_CLOSE";
    default:
      return nullptr;
  }
}

// Counts and logs a message before acting on it. Messages sent from inside a system call therefore
// land between the "begin" and "end" lines of that call, which is how the log shows their order.
LRESULT CALLBACK ProbeWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ++g_probe.messageCount;
  // These four are logged even after the main loop has switched the other messages off, so a later
  // loss or return of the focus still shows.
  const bool activation = message == WM_ACTIVATEAPP || message == WM_ACTIVATE ||
                          message == WM_SETFOCUS || message == WM_KILLFOCUS;
  if (g_probe.logMessages || activation) {
    const char* name = MessageName(message);
    if (name != nullptr) {
      Log("  msg %s wParam=0x%llx lParam=0x%llx", name, static_cast<unsigned long long>(wParam),
          static_cast<unsigned long long>(lParam));
    } else {
      Log("  msg 0x%04x wParam=0x%llx", message, static_cast<unsigned long long>(wParam));
    }
  }
  switch (message) {
    case WM_ACTIVATEAPP:
      // Nonzero while the program is the active one. RunUntilEscape reads it to choose between
      // drawing and sleeping.
      g_probe.active = static_cast<int>(wParam);
      break;
    case WM_SETCURSOR:
      // Hides the pointer. Returning 1 ends the handling here; passed on to DefWindowProcA, the
      // message would bring the class's arrow back.
      SetCursor(nullptr);
      return 1;
    case WM_KEYDOWN:
      // Starts the way out: DefWindowProcA answers WM_CLOSE by destroying the window, WM_DESTROY
      // then posts the quit message, and its 0 becomes the exit code.
      if (wParam == VK_ESCAPE) PostMessageA(window, WM_CLOSE, 0, 0);
      break;
    case WM_DESTROY:
      PostQuitMessage(0);
      break;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Runs the pending sent and posted messages so the log shows where each one arrives.
// A quit message (Escape pressed early) is put back for the main loop to end on.
void DrainMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Must be followed by the return: another peek would take the same quit message straight
      // back, and the loop would never end.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// Pixel of the test pattern at (x, y): red follows the column, green the row, blue marks
// 16x16 tiles; the top byte stays 0 as the demo's pixels do.
std::uint32_t PatternPixel(int x, int y) {
  // Dividing by the last index makes each ramp reach both ends: x = 0 gives 0, x = 160 gives 40800
  // / 319 = 127, x = 319 gives 255. The corner (0, 0) is 0x00000040; the corner (319, 239) lies in
  // tile 19, 14, whose sum 33 is odd, so it is 0x00FFFFC0.
  const std::uint32_t red = static_cast<std::uint32_t>((x * 255) / (kWidth - 1));
  const std::uint32_t green = static_cast<std::uint32_t>((y * 255) / (kHeight - 1));
  const std::uint32_t blue = (((x / 16) + (y / 16)) % 2 == 0) ? 0x40u : 0xC0u;
  return (red << 16) | (green << 8) | blue;
}

// Fills the whole back buffer; it becomes visible only with the next flip. When the lock fails the
// buffer keeps its old contents and the caller is not told.
void DrawPattern() {
  DDSURFACEDESC2 desc;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  // DDLOCK_WAIT retries while the surface is busy, so only other errors leave here.
  if (g_probe.back->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return;
  auto* base = static_cast<unsigned char*>(desc.lpSurface);
  for (int y = 0; y < kHeight; ++y) {
    // Rows are lPitch bytes apart, which may be more than the 320 * 4 = 1280 bytes of pixels, so
    // the step is made on a byte pointer before the cast to pixels.
    auto* row =
        reinterpret_cast<std::uint32_t*>(base + static_cast<std::ptrdiff_t>(y) * desc.lPitch);
    for (int x = 0; x < kWidth; ++x) row[x] = PatternPixel(x, y);
  }
  g_probe.back->Unlock(nullptr);
}

// Flips without a wait flag, so a busy display answers at once and each refusal can be counted.
// The loop spins without sleeping and returns the first other result, success or error. The count
// is added to the caller's, not reset.
HRESULT FlipUntilTaken(int& stillDrawing) {
  HRESULT result;
  while ((result = g_probe.primary->Flip(nullptr, 0)) == DDERR_WASSTILLDRAWING) ++stillDrawing;
  return result;
}

// Needs nothing but the open log, so it can run before there is a window. The figures differ
// between 32-bit and 64-bit builds, since lpSurface is a pointer and widens the structure.
void LogLayout() {
  Log("sizeof(DDSURFACEDESC2)=%u sizeof(DDSCAPS2)=%u sizeof(DDPIXELFORMAT)=%u",
      static_cast<unsigned>(sizeof(DDSURFACEDESC2)), static_cast<unsigned>(sizeof(DDSCAPS2)),
      static_cast<unsigned>(sizeof(DDPIXELFORMAT)));
  Log("offsetof lPitch=%u lpSurface=%u ddsCaps=%u dwBackBufferCount=%u",
      static_cast<unsigned>(offsetof(DDSURFACEDESC2, lPitch)),
      static_cast<unsigned>(offsetof(DDSURFACEDESC2, lpSurface)),
      static_cast<unsigned>(offsetof(DDSURFACEDESC2, ddsCaps)),
      static_cast<unsigned>(offsetof(DDSURFACEDESC2, dwBackBufferCount)));
  Log("sizeof(void*)=%u sizeof(LONG)=%u sizeof(WPARAM)=%u sizeof(LRESULT)=%u",
      static_cast<unsigned>(sizeof(void*)), static_cast<unsigned>(sizeof(LONG)),
      static_cast<unsigned>(sizeof(WPARAM)), static_cast<unsigned>(sizeof(LRESULT)));
}

// Makes and shows the popup, with a log line on each side of the calls that send messages. False
// means the class or the window could not be made; the system's answers to showing and focusing it
// are not checked.
bool MakeWindow(HINSTANCE instance, int showCommand) {
  WNDCLASSA windowClass = {};
  windowClass.style = CS_VREDRAW | CS_HREDRAW;
  windowClass.lpfnWndProc = ProbeWndProc;
  windowClass.hInstance = instance;
  // Asked of the program's own module, not of the system. A null answer is only logged, and the
  // class is registered with it.
  windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(32512));
  windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));
  windowClass.lpszClassName = "ddprobe";
  Log("LoadIconA(own module, 32512) -> %s", windowClass.hIcon != nullptr ? "an icon" : "null");
  if (RegisterClassA(&windowClass) == 0) {
    Log("RegisterClassA failed, error %lu", GetLastError());
    return false;
  }
  // Read before the mode changes, so the popup covers the desktop as it is now; TakeScreen logs
  // the same two metrics afterwards for comparison.
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  Log("GetSystemMetrics before the mode: %d x %d", screenWidth, screenHeight);
  Log("CreateWindowExA begin");
  // The first messages reach ProbeWndProc before this assignment is made, which is why the
  // procedure uses its own window parameter and not g_probe.window.
  g_probe.window = CreateWindowExA(0, "ddprobe", "ddprobe", WS_POPUP, 0, 0, screenWidth,
                                   screenHeight, nullptr, nullptr, instance, nullptr);
  Log("CreateWindowExA end -> %s", g_probe.window != nullptr ? "window" : "null");
  if (g_probe.window == nullptr) return false;
  Log("ShowWindow(%d) begin", showCommand);
  ShowWindow(g_probe.window, showCommand);
  Log("ShowWindow end; UpdateWindow begin");
  UpdateWindow(g_probe.window);
  Log("UpdateWindow end; SetFocus begin");
  SetFocus(g_probe.window);
  Log("SetFocus end; active=%d; draining the queue", g_probe.active);
  // The active flag is logged before and after this, to tell whether activation came during the
  // calls above or only while the queue was run.
  DrainMessages();
  Log("queue drained; active=%d", g_probe.active);
  return true;
}

// Each step rests on the one before: the object, exclusive use of the screen through the window of
// MakeWindow, the mode, then the flip chain and its back buffer. The first failure among these
// returns false. The two trial calls, the doubled mode and the 124-byte description, are only
// logged and do not decide the result.
bool TakeScreen() {
  HRESULT result = DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&g_probe.ddraw),
                                      IID_IDirectDraw7, nullptr);
  Log("DirectDrawCreateEx -> 0x%08lx", static_cast<unsigned long>(result));
  if (result != DD_OK) return false;

  Log("SetCooperativeLevel begin");
  result = g_probe.ddraw->SetCooperativeLevel(
      g_probe.window, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE | DDSCL_ALLOWMODEX);
  Log("SetCooperativeLevel(0x%x) end -> 0x%08lx",
      static_cast<unsigned>(DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE | DDSCL_ALLOWMODEX),
      static_cast<unsigned long>(result));
  if (result != DD_OK) return false;

  // A mode the screen lacks, to see what the failure path answers.
  Log("SetDisplayMode(%d, %d, %d) -> 0x%08lx", 2 * kWidth, 2 * kHeight, kDepth,
      static_cast<unsigned long>(
          g_probe.ddraw->SetDisplayMode(2 * kWidth, 2 * kHeight, kDepth, 0, 0)));
  Log("SetDisplayMode begin");
  // Comes after the trial mode, so that 320x240x32 is in force whatever the trial answered.
  result = g_probe.ddraw->SetDisplayMode(kWidth, kHeight, kDepth, 0, 0);
  Log("SetDisplayMode(%d, %d, %d) end -> 0x%08lx", kWidth, kHeight, kDepth,
      static_cast<unsigned long>(result));
  Log("GetSystemMetrics after the mode: %d x %d", GetSystemMetrics(SM_CXSCREEN),
      GetSystemMetrics(SM_CYSCREEN));
  // Tested only after the metrics are logged, so a refused mode still leaves the screen size in
  // the log.
  if (result != DD_OK) return false;
  DrainMessages();

  // The description size a 32-bit build would pass, to see whether it is refused here.
  DDSURFACEDESC2 desc;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = kDescSize32;
  desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  desc.dwBackBufferCount = 1;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  LPDIRECTDRAWSURFACE7 wrongSize = nullptr;
  result = g_probe.ddraw->CreateSurface(&desc, &wrongSize, nullptr);
  Log("CreateSurface with dwSize %u -> 0x%08lx", static_cast<unsigned>(kDescSize32),
      static_cast<unsigned long>(result));
  // In a 32-bit build 124 is the true size and the call can succeed. That surface must go first,
  // because a second primary surface would be refused while it exists.
  if (result == DD_OK) wrongSize->Release();

  // Only the size changes between the two attempts, so a difference in their results can be put
  // down to it.
  desc.dwSize = sizeof desc;
  result = g_probe.ddraw->CreateSurface(&desc, &g_probe.primary, nullptr);
  Log("CreateSurface with dwSize %u (flags 0x%lx caps 0x%lx) -> 0x%08lx",
      static_cast<unsigned>(sizeof desc), static_cast<unsigned long>(desc.dwFlags),
      static_cast<unsigned long>(desc.ddsCaps.dwCaps), static_cast<unsigned long>(result));
  if (result != DD_OK) return false;

  DDSCAPS2 caps = {};
  caps.dwCaps = DDSCAPS_BACKBUFFER;
  // Fetched once and kept: a flip exchanges the memory behind the two surfaces, so this pointer
  // goes on meaning the one that is not shown.
  result = g_probe.primary->GetAttachedSurface(&caps, &g_probe.back);
  Log("GetAttachedSurface(DDSCAPS_BACKBUFFER) -> 0x%08lx", static_cast<unsigned long>(result));
  return result == DD_OK;
}

// Needs both surfaces from TakeScreen. Results are logged rather than acted on, and each lock or
// device context that is granted is given back, because the timing and drawing that follow need
// the back buffer free.
void ProbeSurfaces() {
  DDSURFACEDESC2 desc;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  HRESULT result = g_probe.primary->GetSurfaceDesc(&desc);
  Log("primary GetSurfaceDesc -> 0x%08lx: %lu x %lu, %lu bits, masks R %08lx G %08lx B %08lx "
      "A %08lx, caps 0x%lx",
      static_cast<unsigned long>(result), static_cast<unsigned long>(desc.dwWidth),
      static_cast<unsigned long>(desc.dwHeight),
      static_cast<unsigned long>(desc.ddpfPixelFormat.dwRGBBitCount),
      static_cast<unsigned long>(desc.ddpfPixelFormat.dwRBitMask),
      static_cast<unsigned long>(desc.ddpfPixelFormat.dwGBitMask),
      static_cast<unsigned long>(desc.ddpfPixelFormat.dwBBitMask),
      static_cast<unsigned long>(desc.ddpfPixelFormat.dwRGBAlphaBitMask),
      static_cast<unsigned long>(desc.ddsCaps.dwCaps));

  // The demo's lock: whole surface, only dwSize set, no flags.
  std::memset(&desc, 0, sizeof desc);
  // Has to be set again after every clearing, since DirectDraw checks the size before it fills in
  // the rest.
  desc.dwSize = sizeof desc;
  result = g_probe.back->Lock(nullptr, &desc, 0, nullptr);
  Log("back Lock(flags 0) -> 0x%08lx: pitch %ld, surface %s, %lu x %lu",
      static_cast<unsigned long>(result), static_cast<long>(desc.lPitch),
      desc.lpSurface != nullptr ? "set" : "null", static_cast<unsigned long>(desc.dwWidth),
      static_cast<unsigned long>(desc.dwHeight));
  if (result == DD_OK) {
    HRESULT second = g_probe.back->Lock(nullptr, &desc, 0, nullptr);
    Log("back Lock while already locked -> 0x%08lx", static_cast<unsigned long>(second));
    // If the second lock was granted, it gets its own unlock, so the one below still belongs to
    // the first.
    if (second == DD_OK) g_probe.back->Unlock(nullptr);
    result = g_probe.back->Unlock(nullptr);
    Log("back Unlock -> 0x%08lx", static_cast<unsigned long>(result));
  }
  // Deliberately one unlock too many, to log what an unlocked surface answers.
  result = g_probe.back->Unlock(nullptr);
  Log("back Unlock when not locked -> 0x%08lx", static_cast<unsigned long>(result));

  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = kDescSize32;
  result = g_probe.back->Lock(nullptr, &desc, 0, nullptr);
  Log("back Lock with dwSize %u -> 0x%08lx", static_cast<unsigned>(kDescSize32),
      static_cast<unsigned long>(result));
  if (result == DD_OK) g_probe.back->Unlock(nullptr);

  HDC context = nullptr;
  result = g_probe.back->GetDC(&context);
  Log("back GetDC -> 0x%08lx", static_cast<unsigned long>(result));
  if (result == DD_OK) {
    // Both setters return the previous value, so these lines record the defaults of a fresh device
    // context as well as changing them.
    Log("  SetBkMode(TRANSPARENT) -> %d", SetBkMode(context, TRANSPARENT));
    Log("  SetTextColor(white) -> 0x%08lx",
        static_cast<unsigned long>(SetTextColor(context, RGB(255, 255, 255))));
    SIZE extent = {};
    // The 7 is the length of "0.0 fps", here and in TextOutA; both calls take a count, not a
    // terminated string.
    GetTextExtentPoint32A(context, "0.0 fps", 7, &extent);
    Log("  default font: \"0.0 fps\" is %ld x %ld pixels", static_cast<long>(extent.cx),
        static_cast<long>(extent.cy));
    Log("  TextOutA -> %d", TextOutA(context, 0, 0, "0.0 fps", 7));
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    HRESULT lockWhileDc = g_probe.back->Lock(nullptr, &desc, 0, nullptr);
    Log("  back Lock while its DC is held -> 0x%08lx", static_cast<unsigned long>(lockWhileDc));
    if (lockWhileDc == DD_OK) g_probe.back->Unlock(nullptr);
    HDC second = nullptr;
    const HRESULT secondDc = g_probe.back->GetDC(&second);
    Log("  back GetDC while its DC is held -> 0x%08lx", static_cast<unsigned long>(secondDc));
    if (secondDc == DD_OK) g_probe.back->ReleaseDC(second);
    // Released last, after the trials that need it held. The surface counts as locked until then
    // and could not be flipped.
    result = g_probe.back->ReleaseDC(context);
    Log("  ReleaseDC -> 0x%08lx", static_cast<unsigned long>(result));
  }
}

// Microseconds since `start`, by the performance counter.
double MicrosecondsSince(const LARGE_INTEGER& start) {
  // The time is read before the frequency, so that second query stays out of the measurement. At
  // 10,000,000 ticks a second, 25,000 ticks give 25,000 * 1e6 / 10,000,000 = 2500 microseconds.
  LARGE_INTEGER now;
  LARGE_INTEGER frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(now.QuadPart - start.QuadPart) * 1e6 /
         static_cast<double>(frequency.QuadPart);
}

// What one call costs here, on average: the frame's lock and unlock, its device context.
void TimeCalls() {
  LARGE_INTEGER start;
  DDSURFACEDESC2 desc;
  QueryPerformanceCounter(&start);
  // The average includes clearing the description and any calls that fail: 2500 microseconds for
  // the 100 rounds are logged as 25 each.
  for (int i = 0; i < kTimedCalls; ++i) {
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    if (g_probe.back->Lock(nullptr, &desc, 0, nullptr) == DD_OK) g_probe.back->Unlock(nullptr);
  }
  Log("back Lock + Unlock: %.0f us each", MicrosecondsSince(start) / kTimedCalls);
  QueryPerformanceCounter(&start);
  for (int i = 0; i < kTimedCalls; ++i) {
    HDC context = nullptr;
    if (g_probe.back->GetDC(&context) == DD_OK) g_probe.back->ReleaseDC(context);
  }
  Log("back GetDC + ReleaseDC: %.0f us each", MicrosecondsSince(start) / kTimedCalls);
  int stillDrawing = 0;
  QueryPerformanceCounter(&start);
  // Includes the retries while the display is busy, so a flip that waits for the display shows
  // here as a long one. The refusals are counted because FlipUntilTaken asks for a counter, but
  // are not logged here.
  for (int i = 0; i < kTimedCalls; ++i) FlipUntilTaken(stillDrawing);
  Log("primary Flip: %.0f us each", MicrosecondsSince(start) / kTimedCalls);
}

// Draws and flips as the main loop does, stopping at the first flip that fails. As a guide, 60
// flips in about 1000 ms are 16.7 ms each, the pace of a 60 Hz display; a far shorter time means
// the flips did not wait.
void TimeFlips() {
  int stillDrawing = 0;
  const DWORD start = GetTickCount();
  HRESULT result = DD_OK;
  for (int i = 0; i < kTimedFlips && result == DD_OK; ++i) {
    DrawPattern();
    result = FlipUntilTaken(stillDrawing);
  }
  // Unsigned subtraction stays right when the counter wraps: from 0xFFFFFFF0 to 0x10 is 0x20, or
  // 32 ms.
  const DWORD elapsed = GetTickCount() - start;
  Log("%d flips -> 0x%08lx in %lu ms, DDERR_WASSTILLDRAWING answered %d times", kTimedFlips,
      static_cast<unsigned long>(result), static_cast<unsigned long>(elapsed), stillDrawing);

  // Spins until the counter changes and logs the size of the jump: from 1000 to 1016 is a step of
  // 16 ms. It tells how coarse the time measured above is.
  DWORD first = GetTickCount();
  DWORD next = first;
  while (next == first) next = GetTickCount();
  Log("GetTickCount step: %lu ms", static_cast<unsigned long>(next - first));
}

// Handles one waiting message per round and draws only when none is waiting, so keys are not held
// up behind frames. Returns the code carried by the quit message.
int RunUntilEscape() {
  g_probe.logMessages = false;
  MSG message = {};
  int stillDrawing = 0;
  for (;;) {
    // Only looks, leaving the message for GetMessageA, which then does not block and returns 0 for
    // the quit message. The peek also runs messages sent to the window, so the active flag can
    // change here.
    if (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
      if (GetMessageA(&message, nullptr, 0, 0) == 0) break;
      if (message.message == WM_KEYDOWN) {
        Log("key down 0x%llx, active=%d", static_cast<unsigned long long>(message.wParam),
            g_probe.active);
      }
      TranslateMessage(&message);
      DispatchMessageA(&message);
    } else if (g_probe.active != 0) {
      DrawPattern();
      FlipUntilTaken(stillDrawing);
    } else {
      // Sleeps until something arrives, so the program neither draws nor uses processor time while
      // another one is active.
      WaitMessage();
    }
  }
  // When the loop ends, the structure still holds the quit message, so its wParam is the value
  // given to PostQuitMessage.
  Log("WM_QUIT wParam=%llu after %ld messages", static_cast<unsigned long long>(message.wParam),
      g_probe.messageCount);
  return static_cast<int>(message.wParam);
}

}  // namespace

// Exit codes: 2 when the window or the screen cannot be had, 1 after the box, otherwise the code
// of the quit message.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
  g_probe.log = std::fopen("ddprobe.log", "w");
  // Set before the window is made, so that its very first messages are logged.
  g_probe.logMessages = true;
  // The command line comes without the program's name and must match exactly; "box" followed by a
  // space runs the ordinary test.
  const bool boxMode = std::strcmp(commandLine, "box") == 0;
  Log("WinMain: show command %d, command line \"%s\"", showCommand, commandLine);
  LogLayout();
  if (!MakeWindow(instance, showCommand)) return 2;
  if (!TakeScreen()) {
    MessageBoxA(nullptr, "ddprobe could not take the screen", "ERROR", MB_OK | MB_ICONWARNING);
    return 2;
  }
  ProbeSurfaces();
  if (boxMode) {
    Log("MessageBoxA owned by the full-screen window begin");
    // The box runs a message loop of its own until it is dismissed, so messages for the window
    // behind it still reach ProbeWndProc and are logged.
    const int answer = MessageBoxA(g_probe.window, "ddprobe box\n", "Error", MB_OK);
    Log("MessageBoxA end -> %d", answer);
    return 1;
  }
  TimeCalls();
  TimeFlips();
  // Runs what the timed calls left in the queue while full logging is still on. An early Escape
  // survives this, since the quit message is put back.
  DrainMessages();
  Log("main loop, active=%d", g_probe.active);
  return RunUntilEscape();
}
