// The program's window as the layer shows it. Once the program asks for exclusive control
// of it, the window goes under a procedure of ours, which takes the layer's keys before the
// program's own procedure sees them (the kit's: Alt+Enter and F11 switch between the whole
// screen and a window, F12 saves a picture) and, in a window, paints it and keeps the cursor the
// system's outside the client area; everything else goes on to the program's procedure.
// In a window it is an ordinary overlapped one titled "ffxdemo", resizable; on the whole
// screen it is the program's own popup again. Which of the two, and where the window goes
// back to, is the kit's shown state's to say; this file carries out its steps and reports
// what the system did to the window.
#include <cstdio>

#include "platform/hresult_names.h"
#include "platform/kit/keys.h"
#include "platform/kit/shown.h"
#include "platform/win32/internal.h"

namespace plat::win32 {
namespace {

// The title of the window, and the room for the program's own.
const char* const kWindowTitle = "ffxdemo";
constexpr int kTitleBytes = 256;
// Bits of a key message's lParam: Alt was down; the key was down before (a repeat).
constexpr LPARAM kAltDown = LPARAM{1} << 29;
constexpr LPARAM kRepeat = LPARAM{1} << 30;
// Style of the window: caption, sizing border, system menu, minimise and maximise boxes.
constexpr LONG_PTR kWindowStyle = WS_OVERLAPPEDWINDOW | WS_VISIBLE;

struct WindowState {
  HWND window;              // the program's window, under our procedure
  WNDPROC programProc;      // the program's own procedure
  LONG_PTR programStyle;    // its own style, given back on the whole screen
  char title[kTitleBytes];  // its own title, given back on the whole screen
  bool started;             // the shown state has been started, for the first mode
  int placedForWidth;       // the mode the window's place was last found for
  int placedForHeight;
  ShownState shown;  // window or screen, and where the window goes back to
  TakenKeys taken;   // the layer's keys held down: their repeats and release are its own
  bool minimised;    // the window is minimised: the program was told it is inactive
};

WindowState state;

bool IsRepeat(LPARAM lParam) { return (lParam & kRepeat) != 0; }

// The outer rectangle of a window whose client area lies at `client`.
RECT OuterOf(const Rect& client) {
  RECT outer{client.x, client.y, client.x + client.width, client.y + client.height};
  AdjustWindowRectEx(&outer, static_cast<DWORD>(kWindowStyle), FALSE, 0);
  return outer;
}

// Where the window goes for a mode: its client area by the kit's placement on the desktop's
// work area.
Rect FirstPlace(int modeWidth, int modeHeight) {
  RECT work;
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) {
    work = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  state.placedForWidth = modeWidth;
  state.placedForHeight = modeHeight;
  const Rect area{work.left, work.top, work.right - work.left, work.bottom - work.top};
  return WindowPlacement(area, modeWidth, modeHeight);
}

void Report(ShownEvent event, int x = 0, int y = 0) {
  ShownReport report;
  report.event = event;
  report.x = report.width = x;
  report.y = report.height = y;
  ShownReported(state.shown, report, GetTickCount());
}

void ShowWindowed() {
  SetWindowLongPtrA(state.window, GWL_STYLE, kWindowStyle);
  SetWindowLongPtrA(state.window, GWL_EXSTYLE,
                    GetWindowLongPtrA(state.window, GWL_EXSTYLE) & ~LONG_PTR{WS_EX_TOPMOST});
  SetWindowTextA(state.window, kWindowTitle);
  SetWindowPos(state.window, HWND_NOTOPMOST, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
}

void ShowFullScreen() {
  SetWindowLongPtrA(state.window, GWL_STYLE, state.programStyle | WS_VISIBLE);
  SetWindowTextA(state.window, state.title);
  SetWindowPos(state.window, HWND_TOP, 0, 0, GetSystemMetrics(SM_CXSCREEN),
               GetSystemMetrics(SM_CYSCREEN), SWP_FRAMECHANGED | SWP_SHOWWINDOW);
}

void Carry(const ShownSteps& steps);

// The whole screen, or back to the window where the exclusive level or the chain is refused.
void EnterFullScreen() {
  ShowFullScreen();
  const HRESULT result = ScreenEnterFullScreen();
  if (result == DD_OK) {
    Report(ShownEvent::kScreenEntered);
    return;
  }
  std::fprintf(stderr, "Alt+Enter: the whole screen could not be taken: %s\n",
               DescribeResult(result).c_str());
  std::fflush(stderr);
  Carry(ShownToggle(state.shown, GetTickCount()));
}

// What the shown state asks for, in its order; the frame is shown again at once.
void Carry(const ShownSteps& steps) {
  if (!steps.Any() || state.window == nullptr) return;
  if (steps.toWindow) {
    if (!ScreenWindowed()) ScreenLeaveFullScreen();
    Report(ShownEvent::kScreenLeft);
    ShowWindowed();
  }
  if (steps.place) {
    if (IsZoomed(state.window) || IsIconic(state.window)) ShowWindow(state.window, SW_RESTORE);
    const RECT outer = OuterOf(steps.client);
    SetWindowPos(state.window, HWND_NOTOPMOST, outer.left, outer.top, outer.right - outer.left,
                 outer.bottom - outer.top, SWP_SHOWWINDOW);
  }
  if (steps.maximise) ShowWindow(state.window, SW_MAXIMIZE);
  if (steps.toScreen) EnterFullScreen();
  ShownCarried(state.shown, GetTickCount());
  ScreenRepaint();
  Carry(ShownSettle(state.shown, GetTickCount()).steps);
}

// Alt+Enter: between the whole screen and the window.
void Switch() { Carry(ShownToggle(state.shown, GetTickCount())); }

// What the system says of the window's client area, told to the shown state. A maximised
// window says so before its size, so that the size is not taken for the person's own.
void ReportSize(WPARAM kind, LPARAM lParam) {
  if (kind == SIZE_MAXIMIZED) Report(ShownEvent::kMaximised);
  if (kind == SIZE_MINIMIZED) Report(ShownEvent::kMinimised);
  if (kind == SIZE_RESTORED && (state.shown.maximised || state.shown.minimised)) {
    Report(ShownEvent::kRestored);
  }
  if (kind != SIZE_MINIMIZED) {
    Report(ShownEvent::kResized, LOWORD(lParam), HIWORD(lParam));
  }
}

// The program's procedure on the rest: what a window changes, only while in a window.
LRESULT CALLBACK LayerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (SaverMessage(window, message, wParam)) return 0;
  const bool windowed = ScreenWindowed();
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      const PlatformKey key =
          TakePress(state.taken, static_cast<std::uint32_t>(wParam), (lParam & kAltDown) != 0);
      if (key == PlatformKey::kNone) break;
      if (!IsRepeat(lParam)) {
        if (key == PlatformKey::kSwitchScreen) Switch();
        if (key == PlatformKey::kSavePicture) ScreenSaveShot();
      }
      return 0;
    }
    case WM_CHAR:
    case WM_SYSCHAR:
      // The character a held Enter types is the layer's too.
      if (wParam == '\r' && Holds(state.taken, VK_RETURN)) return 0;
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (TakeRelease(state.taken, static_cast<std::uint32_t>(wParam))) return 0;
      break;
    case WM_SYSCOMMAND:
      // The keyboard's way into the window's menu (Alt alone, F10, Alt+Space) would hold the
      // window in the menu's loop, and the frames and the keys with it. Alt+Enter's Alt counts
      // as pressed alone, as its Enter never reaches the default handling.
      if ((wParam & 0xFFF0) == SC_KEYMENU) return 0;
      break;
    case WM_MOVE:
      if (windowed) {
        Report(ShownEvent::kMoved, static_cast<short>(LOWORD(lParam)),
               static_cast<short>(HIWORD(lParam)));
        Carry(ShownSettle(state.shown, GetTickCount()).steps);
      }
      break;
    case WM_SETCURSOR:
      if (windowed && LOWORD(lParam) != HTCLIENT) {
        return DefWindowProcA(window, message, wParam, lParam);
      }
      break;
    case WM_ERASEBKGND:
      if (windowed) return 1;
      break;
    case WM_SIZE:
      if (windowed) {
        ReportSize(wParam, lParam);
        Carry(ShownSettle(state.shown, GetTickCount()).steps);
      }
      // A minimised window is inactive, as one behind another application's is, although
      // the system may leave it the foreground window.
      if (windowed && wParam == SIZE_MINIMIZED && !state.minimised) {
        state.minimised = true;
        CallWindowProcA(state.programProc, window, WM_ACTIVATEAPP, FALSE, 0);
      } else if (wParam != SIZE_MINIMIZED && state.minimised) {
        state.minimised = false;
        if (GetForegroundWindow() == window) {
          CallWindowProcA(state.programProc, window, WM_ACTIVATEAPP, TRUE, 0);
        }
      }
      break;
    case WM_PAINT:
      if (windowed) {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        ScreenRepaint();
        EndPaint(window, &paint);
        return 0;
      }
      break;
    default:
      break;
  }
  return CallWindowProcA(state.programProc, window, message, wParam, lParam);
}

}  // namespace

void WindowAdopt(HWND window) {
  if (state.window != nullptr) return;
  state.window = window;
  state.programStyle = GetWindowLongPtrA(window, GWL_STYLE);
  if (GetWindowTextA(window, state.title, kTitleBytes) <= 0) state.title[0] = '\0';
  state.programProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LayerProc)));
  SaverAdopt(window, state.programProc);
}

void WindowShowMode(int modeWidth, int modeHeight, bool windowed) {
  // A preview lies over its parent's client area, as the saver places it, in no state of ours.
  if (state.window == nullptr || SaverPlacePreview()) return;
  if (!state.started) {
    state.started = true;
    const ShownSteps steps =
        ShownStart(state.shown, windowed, FirstPlace(modeWidth, modeHeight), GetTickCount());
    // On the whole screen from the start: the exclusive level has it already.
    if (steps.toScreen) {
      Report(ShownEvent::kScreenEntered);
    } else {
      Carry(steps);
    }
    return;
  }
  if (modeWidth == state.placedForWidth && modeHeight == state.placedForHeight) return;
  Carry(ShownNewMode(state.shown, FirstPlace(modeWidth, modeHeight), GetTickCount()));
}

}  // namespace plat::win32
