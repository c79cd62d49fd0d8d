// Activation: which window of the program is active (none while another application is),
// which one has the keyboard focus, and the screen saver that an active program's window
// may refuse.
#include "platform/layer/internal.h"

namespace {

using plat::detail::Send;
using plat::detail::ValidWindow;

// SC_MONITORPOWER's lParam asking for the display to be switched off.
constexpr LPARAM kMonitorPowerOff = 2;

struct ActivationState {
  HWND activeWindow;        // the active window of the active program; null while inactive
  HWND focusWindow;         // the window keys go to
  bool screenSaveAllowed;   // SC_SCREENSAVE reached the default handling
  bool powerDownAllowed;    // SC_MONITORPOWER reached the default handling
  bool askingScreenSaver;   // the layer is putting those two questions to the window
  bool screenSaverRefused;  // the back end was told to keep both off
};

ActivationState state;

// Tells the back end whether to keep the screen saver off: while the program is active
// and its window refused either of the two system commands.
void ApplyScreenSaver() {
  const bool refuse =
      state.activeWindow != nullptr && (!state.screenSaveAllowed || !state.powerDownAllowed);
  if (refuse != state.screenSaverRefused) {
    state.screenSaverRefused = refuse;
    plat::TheBackend().InhibitScreenSaver(refuse);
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

}  // namespace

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

namespace plat {

bool ScreenSaverRefused() { return state.screenSaverRefused; }

namespace detail {

void Activate(HWND window) {
  if (!ValidWindow(window) || state.activeWindow == window) return;
  const bool wasActive = state.activeWindow != nullptr;
  state.activeWindow = window;
  if (!wasActive) SendToAll(WM_ACTIVATEAPP, TRUE, 0);
  Send(window, WM_ACTIVATE, WA_ACTIVE, 0);
  FocusOn(window);
  AskScreenSaver();
}

void Deactivate() {
  const HWND previous = state.activeWindow;
  if (previous == nullptr) return;
  state.activeWindow = nullptr;
  Send(previous, WM_ACTIVATE, WA_INACTIVE, 0);
  FocusOn(nullptr);
  SendToAll(WM_ACTIVATEAPP, FALSE, 0);
  ApplyScreenSaver();
}

void ForgetWindow(HWND window) {
  if (state.activeWindow == window) Deactivate();
  if (state.focusWindow == window) state.focusWindow = nullptr;
}

HWND InputWindow() {
  if (ValidWindow(state.focusWindow)) return state.focusWindow;
  if (ValidWindow(state.activeWindow)) return state.activeWindow;
  return nullptr;
}

void AllowScreenSaving(bool powerDown) {
  (powerDown ? state.powerDownAllowed : state.screenSaveAllowed) = true;
  if (!state.askingScreenSaver) ApplyScreenSaver();
}

void ResetActivation() { state = ActivationState{}; }

}  // namespace detail
}  // namespace plat
