// Classes and windows: registration, creation and destruction, showing, the default window
// procedure, the screen's metrics, the cursor, message boxes, and the module and clock of
// KERNEL32.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/layer/internal.h"

// A window of the program. Handles point into the table below and are never reused, so a
// handle of a destroyed window stays invalid.
struct HWND__ {
  bool alive;       // created and not yet destroyed
  bool destroying;  // DestroyWindow is running for it
  bool visible;     // shown and not hidden
  int classIndex;   // its class in the class table
};

// Only the addresses of these matter.
struct HINSTANCE__ {};
struct HICON__ {};

namespace {

using plat::detail::Send;
using plat::detail::ValidWindow;

constexpr int kMaxClasses = 8;
constexpr int kMaxWindows = 16;
constexpr int kClassNameBytes = 64;
// Class atoms are handed out from here on, as Windows does for registered classes.
constexpr ATOM kFirstClassAtom = 0xC000;
constexpr WORD kStandardResource = 32512;  // IDC_ARROW and IDI_APPLICATION
// The low four bits of a system command are used by the system itself.
constexpr WPARAM kSystemCommandMask = 0xFFF0;
// The bits of a message box style that choose its icon.
constexpr UINT kMbIconMask = 0xF0;
// The caption Windows gives a message box that is given none.
constexpr char kDefaultBoxCaption[] = "Error";

struct WindowClass {
  bool used;                   // registered
  char name[kClassNameBytes];  // class name, matched without regard to case
  WNDPROC procedure;           // window procedure of its windows
  HCURSOR cursor;              // cursor the default handling of WM_SETCURSOR shows
};

HINSTANCE__ moduleInstance;  // what GetModuleHandleA(NULL) answers
HICON__ arrowCursor;         // the standard arrow
HICON__ applicationIcon;     // the standard application icon

struct WindowsState {
  WindowClass classes[kMaxClasses];  // registered classes
  HWND__ windows[kMaxWindows];       // every window ever created, in creation order
  int windowCount;                   // windows[0 .. windowCount) have been handed out
  HWND backendWindow;                // the window the back end shows, null before one
  HCURSOR cursor;                    // the cursor set last
  HWND boxOwner;                     // owner of the message box being shown
  UINT boxStyle;                     // style of the message box being shown
};

WindowsState state;

void InitState() {
  std::memset(&state, 0, sizeof state);
  state.cursor = &arrowCursor;
}

struct Init {
  Init() { InitState(); }
} init;

plat::Backend& Backend() { return plat::TheBackend(); }

bool SameName(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const int ca = std::tolower(static_cast<unsigned char>(*a));
    const int cb = std::tolower(static_cast<unsigned char>(*b));
    if (ca != cb) return false;
    if (ca == 0) return true;
  }
}

// A class by name, or by the atom RegisterClassA answered; -1 if none.
int FindClass(LPCSTR name) {
  if (name == nullptr) return -1;
  if (IS_INTRESOURCE(name)) {
    const int index = static_cast<int>(LOWORD(name)) - kFirstClassAtom;
    return index >= 0 && index < kMaxClasses && state.classes[index].used ? index : -1;
  }
  for (int i = 0; i < kMaxClasses; ++i) {
    if (state.classes[i].used && SameName(state.classes[i].name, name)) return i;
  }
  return -1;
}

// The kind of box that a style's icon bits ask for.
plat::MessageBoxKind KindOfStyle(UINT style) {
  switch (style & kMbIconMask) {
    case MB_ICONERROR:
      return plat::MessageBoxKind::Error;
    case MB_ICONQUESTION:
      return plat::MessageBoxKind::Question;
    case MB_ICONWARNING:
      return plat::MessageBoxKind::Warning;
    case MB_ICONINFORMATION:
      return plat::MessageBoxKind::Information;
    default:
      return plat::MessageBoxKind::Plain;
  }
}

// "caption: text" on standard error, one line for a one-line text, so that what a box said
// is there after it has been dismissed, and where no box can show at all.
void EchoBox(const char* caption, const char* text) {
  const std::size_t length = std::strlen(text);
  const bool endsInNewline = length > 0 && text[length - 1] == '\n';
  std::fprintf(stderr, "%s: %s%s", caption, text, endsInNewline ? "" : "\n");
  std::fflush(stderr);
}

}  // namespace

// ---- KERNEL32 ----

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
  return moduleName == nullptr ? &moduleInstance : nullptr;
}

DWORD WINAPI GetTickCount() { return Backend().Milliseconds(); }

// ---- Resources, classes and windows ----

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR cursorName) {
  // The program carries no resources: only the standard arrow exists.
  if (instance == nullptr && IS_INTRESOURCE(cursorName) &&
      LOWORD(cursorName) == kStandardResource) {
    return &arrowCursor;
  }
  return nullptr;
}

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR iconName) {
  if (instance == nullptr && IS_INTRESOURCE(iconName) && LOWORD(iconName) == kStandardResource) {
    return &applicationIcon;
  }
  return nullptr;
}

ATOM WINAPI RegisterClassA(const WNDCLASSA* windowClass) {
  if (windowClass == nullptr || windowClass->lpfnWndProc == nullptr ||
      windowClass->lpszClassName == nullptr || IS_INTRESOURCE(windowClass->lpszClassName)) {
    return 0;
  }
  if (plat::detail::FaultAt(plat::FaultPoint::RegisterClass) != 0) return 0;
  const std::size_t length = std::strlen(windowClass->lpszClassName);
  if (length == 0 || length >= kClassNameBytes || FindClass(windowClass->lpszClassName) >= 0) {
    return 0;
  }
  for (int i = 0; i < kMaxClasses; ++i) {
    WindowClass& entry = state.classes[i];
    if (entry.used) continue;
    entry.used = true;
    std::memcpy(entry.name, windowClass->lpszClassName, length + 1);
    entry.procedure = windowClass->lpfnWndProc;
    entry.cursor = windowClass->hCursor;
    return static_cast<ATOM>(kFirstClassAtom + i);
  }
  return 0;
}

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param) {
  const int classIndex = FindClass(className);
  if (classIndex < 0 || state.windowCount == kMaxWindows) return nullptr;
  // The first window is the one the back end shows, and it needs a size to show.
  const bool shown = state.backendWindow == nullptr;
  if (shown && (width <= 0 || height <= 0)) return nullptr;
  if (plat::detail::FaultAt(plat::FaultPoint::CreateWindow) != 0) return nullptr;
  if (shown && !Backend().OpenWindow(width, height)) return nullptr;

  HWND window = &state.windows[state.windowCount++];
  *window = HWND__{true, false, false, classIndex};
  if (shown) state.backendWindow = window;

  CREATESTRUCTA create = {
      param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
      windowName, className, exStyle};
  const LPARAM createParam = reinterpret_cast<LPARAM>(&create);
  if (Send(window, WM_NCCREATE, 0, createParam) == 0 ||
      Send(window, WM_CREATE, 0, createParam) == -1) {
    DestroyWindow(window);
    return nullptr;
  }
  if ((style & WS_VISIBLE) != 0) ShowWindow(window, SW_SHOW);
  return window;
}

BOOL WINAPI DestroyWindow(HWND window) {
  if (!ValidWindow(window) || window->destroying) return FALSE;
  window->destroying = true;
  window->visible = false;
  plat::detail::ForgetWindow(window);
  Send(window, WM_DESTROY, 0, 0);
  Send(window, WM_NCDESTROY, 0, 0);
  window->alive = false;
  return TRUE;
}

BOOL WINAPI IsWindow(HWND window) { return ValidWindow(window) ? TRUE : FALSE; }

BOOL WINAPI ShowWindow(HWND window, int showCommand) {
  if (!ValidWindow(window)) return FALSE;
  const BOOL wasVisible = window->visible ? TRUE : FALSE;
  if (showCommand == SW_HIDE) {
    if (window->visible) {
      Send(window, WM_SHOWWINDOW, FALSE, 0);
      window->visible = false;
    }
    if (GetActiveWindow() == window) plat::detail::Deactivate();
    return wasVisible;
  }
  if (!window->visible) {
    Send(window, WM_SHOWWINDOW, TRUE, 0);
    window->visible = true;
  }
  switch (showCommand) {
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      if (GetActiveWindow() == window) plat::detail::Deactivate();
      break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
      break;
    default:
      // Shown and activated: the procedure hears WM_ACTIVATEAPP before this returns,
      // whether or not a window manager ever reports the focus.
      plat::detail::Activate(window);
      break;
  }
  return wasVisible;
}

BOOL WINAPI UpdateWindow(HWND window) { return ValidWindow(window) ? TRUE : FALSE; }

LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT && ValidWindow(window)) {
        SetCursor(state.classes[window->classIndex].cursor);
        return TRUE;
      }
      return FALSE;
    case WM_SYSCOMMAND:
      switch (wParam & kSystemCommandMask) {
        case SC_CLOSE:
          Send(window, WM_CLOSE, 0, 0);
          break;
        case SC_SCREENSAVE:
          plat::detail::AllowScreenSaving(false);
          break;
        case SC_MONITORPOWER:
          plat::detail::AllowScreenSaving(true);
          break;
        case SC_MINIMIZE:
          ShowWindow(window, SW_MINIMIZE);
          break;
        default:
          break;
      }
      return 0;
    default:
      return 0;
  }
}

LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Send(window, message, wParam, lParam);
}

int WINAPI GetSystemMetrics(int index) {
  int width = 0;
  int height = 0;
  if (!plat::detail::DisplayMode(width, height)) Backend().DesktopSize(width, height);
  switch (index) {
    case SM_CXSCREEN:
      return width;
    case SM_CYSCREEN:
      return height;
    default:
      return 0;
  }
}

// ---- Cursor and message boxes ----

HCURSOR WINAPI SetCursor(HCURSOR cursor) {
  const HCURSOR previous = state.cursor;
  if ((previous == nullptr) != (cursor == nullptr)) Backend().ShowPointer(cursor != nullptr);
  state.cursor = cursor;
  return previous;
}

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  const char* shownText = text != nullptr ? text : "";
  const char* shownCaption = caption != nullptr ? caption : kDefaultBoxCaption;
  EchoBox(shownCaption, shownText);
  const HWND outerOwner = state.boxOwner;
  const UINT outerStyle = state.boxStyle;
  state.boxOwner = owner;
  state.boxStyle = type;
  Backend().ShowMessageBox(shownText, shownCaption, KindOfStyle(type), owner != nullptr);
  state.boxOwner = outerOwner;
  state.boxStyle = outerStyle;
  return IDOK;
}

// ---- What the other parts and the test seam see ----

namespace plat {

HWND MainWindow() {
  if (ValidWindow(state.backendWindow)) return state.backendWindow;
  for (int i = 0; i < state.windowCount; ++i) {
    if (state.windows[i].alive) return &state.windows[i];
  }
  return nullptr;
}

HWND MessageBoxOwner() { return state.boxOwner; }

UINT MessageBoxStyle() { return state.boxStyle; }

namespace detail {

bool ValidWindow(HWND window) {
  const auto address = reinterpret_cast<std::uintptr_t>(window);
  const auto first = reinterpret_cast<std::uintptr_t>(&state.windows[0]);
  const std::uintptr_t offset = address - first;
  if (address < first || offset >= sizeof(HWND__) * static_cast<std::size_t>(state.windowCount) ||
      offset % sizeof(HWND__) != 0) {
    return false;
  }
  return window->alive;
}

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!ValidWindow(window)) return 0;
  return state.classes[window->classIndex].procedure(window, message, wParam, lParam);
}

void SendToAll(UINT message, WPARAM wParam, LPARAM lParam) {
  for (int i = 0; i < state.windowCount; ++i) {
    Send(&state.windows[i], message, wParam, lParam);
  }
}

HWND BackendWindow() { return ValidWindow(state.backendWindow) ? state.backendWindow : nullptr; }

bool Shown(HWND window) { return ValidWindow(window) && window->visible; }

void ResetWindows() { InitState(); }

}  // namespace detail
}  // namespace plat
