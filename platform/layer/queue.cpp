// The message queue of the program's one thread: posting, retrieval with its filters, the
// quit message, waiting, the translation of keys into characters, and the back end's input
// turned into window messages.
#include <cstring>

#include "platform/layer/internal.h"

namespace {

using plat::detail::InputWindow;
using plat::detail::Send;
using plat::detail::ValidWindow;

constexpr int kQueueCapacity = 256;
// Virtual-key codes run from 1 to 254; input with another code is no key.
constexpr std::uint32_t kKeyCodes = 256;
// Key message lParam: repeat count 1; bit 30 the key was down before; bit 31 released.
constexpr LPARAM kKeyRepeatOne = 1;
constexpr LPARAM kKeyWasDown = LPARAM{1} << 30;
constexpr LPARAM kKeyReleased = LPARAM{1} << 31;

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

struct QueueState {
  Posted entries[kQueueCapacity];  // posted messages, oldest first
  int count;                       // entries[0 .. count) are used
  bool quitPosted;                 // PostQuitMessage was called and WM_QUIT not taken
  int quitCode;                    // its exit code
  RetrievedKey lastKey;            // for TranslateMessage
  // The program did not hear this key's press (the queue was full, or no window had the
  // focus): it hears neither its repeats nor its release.
  bool pressUnheard[kKeyCodes];
};

QueueState state;

plat::Backend& Backend() { return plat::TheBackend(); }

bool Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam, char text) {
  if (state.count == kQueueCapacity) return false;
  Posted& entry = state.entries[state.count++];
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
  for (int i = 0; i < state.count; ++i) {
    const Posted entry = state.entries[i];
    if (!Admits(entry.message, window, filterMin, filterMax)) continue;
    *out = entry.message;
    if (remove) {
      std::memmove(&state.entries[i], &state.entries[i + 1],
                   sizeof(Posted) * static_cast<std::size_t>(state.count - i - 1));
      --state.count;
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

// A key press or auto-repeat, posted to the window with the focus if there is room.
void QueueKeyDown(const plat::InputEvent& event) {
  bool& unheard = state.pressUnheard[event.key];
  if (event.repeat && unheard) return;
  const HWND window = InputWindow();
  const LPARAM flags = kKeyRepeatOne | (event.repeat ? kKeyWasDown : 0);
  unheard = window == nullptr || !Post(window, WM_KEYDOWN, event.key, flags, event.text);
}

// A key release, unless its press went unheard. A release that finds the queue full is
// lost: the program then takes the key for held until its next press.
void QueueKeyUp(const plat::InputEvent& event) {
  bool& unheard = state.pressUnheard[event.key];
  if (unheard) {
    unheard = false;
    return;
  }
  const HWND window = InputWindow();
  if (window != nullptr) {
    Post(window, WM_KEYUP, event.key, kKeyRepeatOne | kKeyWasDown | kKeyReleased, 0);
  }
}

}  // namespace

BOOL WINAPI PeekMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax,
                         UINT removeMessage) {
  if (message == nullptr) return FALSE;
  plat::detail::PumpInput();
  return Take(message, window, filterMin, filterMax, (removeMessage & PM_REMOVE) != 0) ? TRUE
                                                                                       : FALSE;
}

BOOL WINAPI GetMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax) {
  if (message == nullptr ||
      (window != nullptr && window != reinterpret_cast<HWND>(-1) && !ValidWindow(window))) {
    return -1;
  }
  for (;;) {
    plat::detail::PumpInput();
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
  // A character that finds the queue full is lost; its key has been heard.
  if (text != 0 && state.count < kQueueCapacity) {
    // The character comes next, ahead of anything queued after its key.
    std::memmove(&state.entries[1], &state.entries[0],
                 sizeof(Posted) * static_cast<std::size_t>(state.count));
    ++state.count;
    Posted& entry = state.entries[0];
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
  plat::detail::PumpInput();
  if (state.count > 0 || state.quitPosted) return TRUE;
  // Returns once the back end has delivered something: a posted message, or a sent one
  // that has already run (such as an activation).
  Backend().WaitEvents();
  return TRUE;
}

BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window != nullptr && !ValidWindow(window)) return FALSE;
  return Post(window, message, wParam, lParam, 0) ? TRUE : FALSE;
}

void WINAPI PostQuitMessage(int exitCode) {
  state.quitPosted = true;
  state.quitCode = exitCode;
}

namespace plat {

// Keys are posted to the window with the focus; activation changes are sent at once, and
// only when they change something; a close request is posted as the system command.
void QueueInput(const InputEvent& event) {
  switch (event.kind) {
    case InputKind::KeyDown:
      if (event.key > 0 && event.key < kKeyCodes) QueueKeyDown(event);
      break;
    case InputKind::KeyUp:
      if (event.key > 0 && event.key < kKeyCodes) QueueKeyUp(event);
      break;
    case InputKind::Activated:
      if (GetActiveWindow() == nullptr) detail::Activate(MainWindow());
      break;
    case InputKind::Deactivated:
      detail::Deactivate();
      break;
    case InputKind::CloseRequest:
      if (const HWND window = detail::BackendWindow()) {
        Post(window, WM_SYSCOMMAND, SC_CLOSE, 0, 0);
      }
      break;
    case InputKind::PointerOver: {
      const HWND window = detail::BackendWindow();
      if (detail::Shown(window)) {
        Send(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
             MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
      }
      break;
    }
  }
}

bool MessagePending() { return state.count > 0 || state.quitPosted; }

namespace detail {

void PumpInput() { TheBackend().PumpEvents(); }

void ResetQueue() { std::memset(&state, 0, sizeof state); }

}  // namespace detail
}  // namespace plat
