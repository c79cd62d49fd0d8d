// Windows, classes and the message queue of the program's one thread: posted and sent
// messages, the default window procedure, activation, cursor, message boxes, the clock.
#include <cctype>
#include <cstdint>
#include <cstring>

#include "platform/layer/internal.h"

// A window of the program. Handles point into the table below and are never reused, so a
// handle of a destroyed window stays invalid.
struct HWND__ {
  bool alive;         // created and not yet destroyed
  bool destroying;    // DestroyWindow is running for it
  bool visible;       // shown and not hidden
  int classIndex;     // its class in the class table
  WNDPROC procedure;  // the class's window procedure
  DWORD style;        // window style bits
};

struct HINSTANCE__ {
  int unused;  // only the address matters
};

struct HICON__ {
  int resource;  // the standard resource number it stands for
};

namespace {

constexpr int kMaxClasses = 8;
constexpr int kMaxWindows = 16;
constexpr int kQueueCapacity = 256;
constexpr int kClassNameBytes = 64;
// Class atoms are handed out from here on, as Windows does for registered classes.
constexpr ATOM kFirstClassAtom = 0xC000;
constexpr WORD kStandardResource = 32512;  // IDC_ARROW and IDI_APPLICATION
// Key message lParam: repeat count 1; bit 30 the key was down before; bit 31 released.
constexpr LPARAM kKeyRepeatOne = 1;
constexpr LPARAM kKeyWasDown = LPARAM{1} << 30;
constexpr LPARAM kKeyReleased = LPARAM{1} << 31;
// SC_MONITORPOWER's lParam asking for the display to be switched off.
constexpr LPARAM kMonitorPowerOff = 2;
// The low four bits of a system command are used by the system itself.
constexpr WPARAM kSystemCommandMask = 0xFFF0;
// The bits of a message box style that choose its icon.
constexpr UINT kMbIconMask = 0xF0;

struct WindowClass {
  bool used;                   // registered
  char name[kClassNameBytes];  // class name, matched without regard to case
  WNDPROC procedure;           // window procedure of its windows
  HINSTANCE instance;          // instance that registered it
  HCURSOR cursor;              // cursor the default handling of WM_SETCURSOR shows
};

// A posted message, and the character its key types (key-down messages only).
struct Posted {
  MSG message;
  char text;
};

// The key-down message retrieved last, so TranslateMessage knows what it types.
struct RetrievedKey {
  bool valid;
  HWND window;
  WPARAM key;
  DWORD time;
  char text;
};

HINSTANCE__ moduleInstance;                     // what GetModuleHandleA(NULL) answers
HICON__ arrowCursor = {kStandardResource};      // the standard arrow
HICON__ applicationIcon = {kStandardResource};  // the standard application icon

struct State {
  WindowClass classes[kMaxClasses];  // registered classes
  HWND__ windows[kMaxWindows];       // every window ever created, in creation order
  int windowCount;                   // windows[0 .. windowCount) have been handed out
  HWND backendWindow;                // the window the back end shows, null before one
  Posted queue[kQueueCapacity];      // posted messages, oldest first
  int queued;                        // entries used in queue
  bool quitPosted;                   // PostQuitMessage was called and WM_QUIT not taken
  int quitCode;                      // its exit code
  RetrievedKey lastKey;              // for TranslateMessage
  bool appActive;                    // the program is the active application
  HWND activeWindow;                 // its active window, null while inactive
  HWND focusWindow;                  // the window keys go to
  HCURSOR cursor;                    // the cursor set last
  bool screenSaveAllowed;            // SC_SCREENSAVE reached the default handling
  bool powerDownAllowed;             // SC_MONITORPOWER reached the default handling
  bool askingScreenSaver;            // the layer is putting the two questions
  bool screenSaverRefused;           // the back end was told to keep both off
  HWND boxOwner;                     // owner of the message box being shown
  UINT boxStyle;                     // style of the message box being shown
  int screenWidth;                   // display mode size, 0 before one is set
  int screenHeight;
};

State state;

void InitState() {
  std::memset(&state, 0, sizeof state);
  state.cursor = &arrowCursor;
}

struct Init {
  Init() { InitState(); }
} init;

plat::Backend& Backend() { return plat::TheBackend(); }

// Handles come from outside, so they are compared as numbers before any is followed.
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

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!ValidWindow(window)) return 0;
  return window->procedure(window, message, wParam, lParam);
}

void SendToAll(UINT message, WPARAM wParam, LPARAM lParam) {
  for (int i = 0; i < state.windowCount; ++i) {
    Send(&state.windows[i], message, wParam, lParam);
  }
}

bool Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam, char text) {
  if (state.queued == kQueueCapacity) return false;
  Posted& entry = state.queue[state.queued++];
  entry.message.hwnd = window;
  entry.message.message = message;
  entry.message.wParam = wParam;
  entry.message.lParam = lParam;
  entry.message.time = GetTickCount();
  entry.message.pt = POINT{0, 0};
  entry.text = text;
  return true;
}

bool Admits(const MSG& message, HWND window, UINT filterMin, UINT filterMax) {
  if (window == reinterpret_cast<HWND>(-1)) {
    if (message.hwnd != nullptr) return false;
  } else if (window != nullptr && message.hwnd != window) {
    return false;
  }
  if (filterMin == 0 && filterMax == 0) return true;
  return message.message >= filterMin && message.message <= filterMax;
}

// Takes the first message the filter admits; WM_QUIT only once no other is left.
bool Take(LPMSG out, HWND window, UINT filterMin, UINT filterMax, bool remove) {
  for (int i = 0; i < state.queued; ++i) {
    const Posted entry = state.queue[i];
    if (!Admits(entry.message, window, filterMin, filterMax)) continue;
    *out = entry.message;
    if (remove) {
      std::memmove(&state.queue[i], &state.queue[i + 1],
                   sizeof(Posted) * static_cast<std::size_t>(state.queued - i - 1));
      --state.queued;
      if (entry.message.message == WM_KEYDOWN || entry.message.message == WM_SYSKEYDOWN) {
        state.lastKey = RetrievedKey{true, entry.message.hwnd, entry.message.wParam,
                                     entry.message.time, entry.text};
      }
    }
    return true;
  }
  if (state.quitPosted && window == nullptr) {
    MSG quit = {};
    quit.message = WM_QUIT;
    quit.wParam = static_cast<WPARAM>(state.quitCode);
    quit.time = GetTickCount();
    if (Admits(quit, nullptr, filterMin, filterMax)) {
      *out = quit;
      if (remove) state.quitPosted = false;
      return true;
    }
  }
  return false;
}

// Tells the back end whether to keep the screen saver off: while the program is active
// and its window refused either of the two system commands.
void ApplyScreenSaver() {
  const bool refuse = state.appActive && (!state.screenSaveAllowed || !state.powerDownAllowed);
  if (refuse != state.screenSaverRefused) {
    state.screenSaverRefused = refuse;
    Backend().InhibitScreenSaver(refuse);
  }
}

// Puts the two questions to the active window; its answers decide the screen saver.
void AskScreenSaver() {
  const HWND window = state.activeWindow;
  if (!ValidWindow(window)) return;
  state.askingScreenSaver = true;
  state.screenSaveAllowed = false;
  state.powerDownAllowed = false;
  Send(window, WM_SYSCOMMAND, SC_SCREENSAVE, 0);
  Send(window, WM_SYSCOMMAND, SC_MONITORPOWER, kMonitorPowerOff);
  state.askingScreenSaver = false;
  ApplyScreenSaver();
}

void FocusOn(HWND window) {
  const HWND previous = state.focusWindow;
  if (previous == window) return;
  state.focusWindow = window;
  if (ValidWindow(previous)) {
    Send(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
  }
  if (ValidWindow(window)) {
    Send(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  }
}

void Activate(HWND window) {
  if (!ValidWindow(window) || (state.appActive && state.activeWindow == window)) return;
  const bool wasActive = state.appActive;
  state.appActive = true;
  state.activeWindow = window;
  if (!wasActive) {
    SendToAll(WM_ACTIVATEAPP, TRUE, 0);
  }
  Send(window, WM_ACTIVATE, WA_ACTIVE, 0);
  FocusOn(window);
  AskScreenSaver();
}

void Deactivate() {
  if (!state.appActive) return;
  const HWND previous = state.activeWindow;
  state.appActive = false;
  state.activeWindow = nullptr;
  Send(previous, WM_ACTIVATE, WA_INACTIVE, 0);
  FocusOn(nullptr);
  SendToAll(WM_ACTIVATEAPP, FALSE, 0);
  ApplyScreenSaver();
}

// The window the back end's input belongs to.
HWND InputWindow() {
  if (ValidWindow(state.focusWindow)) return state.focusWindow;
  if (ValidWindow(state.activeWindow)) return state.activeWindow;
  return nullptr;
}

// The character a key types when nothing better is known: no shift, no layout.
char TypedByKey(WPARAM key) {
  if (key >= 'A' && key <= 'Z') return static_cast<char>(key - 'A' + 'a');
  if (key >= '0' && key <= '9') return static_cast<char>(key);
  switch (key) {
    case VK_SPACE:
      return ' ';
    case VK_RETURN:
      return '\r';
    case VK_ESCAPE:
      return 0x1B;
    case VK_BACK:
      return 0x08;
    case VK_TAB:
      return '\t';
    default:
      return 0;
  }
}

// Reads the back end's pending input into the queue (sent messages run at once).
void Pump() { Backend().PumpEvents(); }

}  // namespace

// ---- KERNEL32 ----

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
  return moduleName == nullptr ? &moduleInstance : nullptr;
}

DWORD WINAPI GetTickCount() { return Backend().Milliseconds(); }

// ---- Classes and windows ----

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
  if (plat::detail::FaultAt(plat::FaultPoint::RegisterClass) != 0) return 0;
  if (windowClass == nullptr || windowClass->lpfnWndProc == nullptr ||
      windowClass->lpszClassName == nullptr || IS_INTRESOURCE(windowClass->lpszClassName)) {
    return 0;
  }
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
    entry.instance = windowClass->hInstance;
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
  if (plat::detail::FaultAt(plat::FaultPoint::CreateWindow) != 0) return nullptr;
  // The first window is the one the back end shows.
  const bool shown = state.backendWindow == nullptr;
  if (shown && !Backend().OpenWindow(width, height)) return nullptr;

  HWND window = &state.windows[state.windowCount++];
  window->alive = true;
  window->destroying = false;
  window->visible = false;
  window->classIndex = classIndex;
  window->procedure = state.classes[classIndex].procedure;
  window->style = style & ~WS_VISIBLE;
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
  if (state.activeWindow == window) Deactivate();
  if (state.focusWindow == window) state.focusWindow = nullptr;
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
    if (state.activeWindow == window) Deactivate();
    return wasVisible;
  }
  if (!window->visible) {
    Send(window, WM_SHOWWINDOW, TRUE, 0);
    window->visible = true;
  }
  switch (showCommand) {
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      if (state.activeWindow == window) Deactivate();
      break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
      break;
    default:
      // Shown and activated: the procedure hears WM_ACTIVATEAPP before this returns,
      // whether or not a window manager ever reports the focus.
      Activate(window);
      break;
  }
  return wasVisible;
}

BOOL WINAPI UpdateWindow(HWND window) { return ValidWindow(window) ? TRUE : FALSE; }

HWND WINAPI SetFocus(HWND window) {
  const HWND previous = state.focusWindow;
  if (window != nullptr && !ValidWindow(window)) return nullptr;
  FocusOn(window);
  return ValidWindow(previous) ? previous : nullptr;
}

HWND WINAPI GetFocus() { return ValidWindow(state.focusWindow) ? state.focusWindow : nullptr; }

HWND WINAPI GetActiveWindow() {
  return ValidWindow(state.activeWindow) ? state.activeWindow : nullptr;
}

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
          state.screenSaveAllowed = true;
          break;
        case SC_MONITORPOWER:
          state.powerDownAllowed = true;
          break;
        case SC_MINIMIZE:
          ShowWindow(window, SW_MINIMIZE);
          break;
        default:
          break;
      }
      if (!state.askingScreenSaver) ApplyScreenSaver();
      return 0;
    default:
      return 0;
  }
}

int WINAPI GetSystemMetrics(int index) {
  int width = state.screenWidth;
  int height = state.screenHeight;
  if (width == 0 || height == 0) Backend().DesktopSize(width, height);
  switch (index) {
    case SM_CXSCREEN:
      return width;
    case SM_CYSCREEN:
      return height;
    default:
      return 0;
  }
}

// ---- Messages ----

BOOL WINAPI PeekMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax,
                         UINT removeMessage) {
  if (message == nullptr) return FALSE;
  Pump();
  return Take(message, window, filterMin, filterMax, (removeMessage & PM_REMOVE) != 0) ? TRUE
                                                                                       : FALSE;
}

BOOL WINAPI GetMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax) {
  if (message == nullptr ||
      (window != nullptr && window != reinterpret_cast<HWND>(-1) && !ValidWindow(window))) {
    return -1;
  }
  for (;;) {
    Pump();
    if (Take(message, window, filterMin, filterMax, true)) {
      return message->message == WM_QUIT ? 0 : 1;
    }
    Backend().WaitEvents();
  }
}

BOOL WINAPI TranslateMessage(const MSG* message) {
  if (message == nullptr) return FALSE;
  const UINT kind = message->message;
  if (kind == WM_KEYUP || kind == WM_SYSKEYUP) return TRUE;
  if (kind != WM_KEYDOWN && kind != WM_SYSKEYDOWN) return FALSE;
  char text = TypedByKey(message->wParam);
  const RetrievedKey& last = state.lastKey;
  if (last.valid && last.window == message->hwnd && last.key == message->wParam &&
      last.time == message->time && last.text != 0) {
    text = last.text;
  }
  if (text != 0 && state.queued < kQueueCapacity) {
    // The character comes next, ahead of anything queued after its key.
    std::memmove(&state.queue[1], &state.queue[0],
                 sizeof(Posted) * static_cast<std::size_t>(state.queued));
    ++state.queued;
    Posted& entry = state.queue[0];
    entry.message = *message;
    entry.message.message = kind == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    entry.message.wParam = static_cast<unsigned char>(text);
    entry.text = 0;
  }
  return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG* message) {
  if (message == nullptr) return 0;
  return Send(message->hwnd, message->message, message->wParam, message->lParam);
}

BOOL WINAPI WaitMessage() {
  Pump();
  if (state.queued > 0 || state.quitPosted) return TRUE;
  // Returns once the back end has delivered something: a posted message, or a sent one
  // that has already run (such as an activation).
  Backend().WaitEvents();
  return TRUE;
}

BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window != nullptr && !ValidWindow(window)) return FALSE;
  return Post(window, message, wParam, lParam, 0) ? TRUE : FALSE;
}

LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Send(window, message, wParam, lParam);
}

void WINAPI PostQuitMessage(int exitCode) {
  state.quitPosted = true;
  state.quitCode = exitCode;
}

// ---- Cursor and message boxes ----

HCURSOR WINAPI SetCursor(HCURSOR cursor) {
  const HCURSOR previous = state.cursor;
  if ((previous == nullptr) != (cursor == nullptr)) Backend().ShowPointer(cursor != nullptr);
  state.cursor = cursor;
  return previous;
}

// The kind of box that a style's icon bits ask for.
static plat::MessageBoxKind KindOfStyle(UINT style) {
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

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  const HWND outerOwner = state.boxOwner;
  const UINT outerStyle = state.boxStyle;
  state.boxOwner = owner;
  state.boxStyle = type;
  Backend().ShowMessageBox(text != nullptr ? text : "", caption != nullptr ? caption : "Error",
                           KindOfStyle(type), owner != nullptr);
  state.boxOwner = outerOwner;
  state.boxStyle = outerStyle;
  return IDOK;
}

// ---- What the back ends and tests see ----

namespace plat {

void QueueInput(const InputEvent& event) {
  switch (event.kind) {
    case InputKind::KeyDown: {
      const HWND window = InputWindow();
      if (window == nullptr) break;
      const LPARAM flags = kKeyRepeatOne | (event.repeat ? kKeyWasDown : 0);
      Post(window, WM_KEYDOWN, event.key, flags, event.text);
      break;
    }
    case InputKind::KeyUp: {
      const HWND window = InputWindow();
      if (window == nullptr) break;
      Post(window, WM_KEYUP, event.key, kKeyRepeatOne | kKeyWasDown | kKeyReleased, 0);
      break;
    }
    case InputKind::Activated: {
      HWND window = state.activeWindow;
      if (!ValidWindow(window)) window = MainWindow();
      Activate(window);
      break;
    }
    case InputKind::Deactivated:
      Deactivate();
      break;
    case InputKind::CloseRequest:
      if (ValidWindow(state.backendWindow)) {
        Post(state.backendWindow, WM_SYSCOMMAND, SC_CLOSE, 0, 0);
      }
      break;
    case InputKind::PointerOver:
      if (ValidWindow(state.backendWindow) && state.backendWindow->visible) {
        Send(state.backendWindow, WM_SETCURSOR, reinterpret_cast<WPARAM>(state.backendWindow),
             MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
      }
      break;
  }
}

HWND MainWindow() {
  if (ValidWindow(state.backendWindow)) return state.backendWindow;
  for (int i = 0; i < state.windowCount; ++i) {
    if (state.windows[i].alive) return &state.windows[i];
  }
  return nullptr;
}

bool MessagePending() { return state.queued > 0 || state.quitPosted; }

HWND MessageBoxOwner() { return state.boxOwner; }

UINT MessageBoxStyle() { return state.boxStyle; }

bool ScreenSaverRefused() { return state.screenSaverRefused; }

void ResetLayer() {
  detail::ResetMessages();
  detail::ResetDirectDraw();
  detail::ResetGdi();
  detail::MutableCounts() = CallCounts{};
}

namespace detail {

CallCounts& MutableCounts() {
  static CallCounts counts;
  return counts;
}

HRESULT FaultAt(FaultPoint point) { return static_cast<HRESULT>(TheBackend().Fault(point)); }

void SendToAllWindows(UINT message, WPARAM wParam, LPARAM lParam) {
  SendToAll(message, wParam, lParam);
}

void PumpInput() { Pump(); }

void SetScreenMode(int width, int height) {
  state.screenWidth = width;
  state.screenHeight = height;
}

void ResetMessages() { InitState(); }

}  // namespace detail

const CallCounts& Counts() { return detail::MutableCounts(); }

}  // namespace plat
