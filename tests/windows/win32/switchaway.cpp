// switchaway: another application taking the screen for a while, as Alt+Tab away and back
// does: it shows a window of its own in the middle of the screen, makes it the foreground
// window for MS milliseconds, closes it, and then brings the window that was in front
// before back as the task switcher does: restored if it was minimised meanwhile (a
// full-screen program is, when it loses the screen), and made the foreground window.
//
//   switchaway MS
//
// Prints one line: whether its own window took the foreground, whether the other one had
// been minimised, and the titles of the foreground window before and after. Exit code 0
// when its window did take the foreground, 1 otherwise.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Bytes of a window title read back.
constexpr int kTitleBytes = 256;
// Longest time it stays in front, whatever it is asked.
constexpr DWORD kLongestMs = 30000;
// Time given to the system to hand the foreground back once the window is gone.
constexpr DWORD kHandBackMs = 500;

void Title(HWND window, char* title) {
  title[0] = '\0';
  if (window != nullptr) GetWindowTextA(window, title, kTitleBytes);
}

// Handles messages for `ms` milliseconds.
void PumpFor(DWORD ms) {
  const DWORD start = GetTickCount();
  for (DWORD elapsed = 0; elapsed < ms; elapsed = GetTickCount() - start) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - elapsed, QS_ALLINPUT);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: switchaway MS\n");
    return 1;
  }
  DWORD ms = static_cast<DWORD>(std::strtoul(argv[1], nullptr, 10));
  if (ms > kLongestMs) ms = kLongestMs;

  const HWND previous = GetForegroundWindow();
  char before[kTitleBytes];
  Title(previous, before);

  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  windowClass.lpszClassName = "switchaway";
  RegisterClassA(&windowClass);
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  HWND window =
      CreateWindowExA(0, "switchaway", "switchaway", WS_POPUP, width / 4, height / 4, width / 2,
                      height / 2, nullptr, nullptr, windowClass.hInstance, nullptr);
  if (window == nullptr) {
    std::printf("switchaway: no window\n");
    return 1;
  }
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  SetFocus(window);
  PumpFor(ms / 10 + 1);
  const bool inFront = GetForegroundWindow() == window;
  PumpFor(ms);
  const bool minimised = previous != nullptr && IsIconic(previous);
  DestroyWindow(window);
  if (previous != nullptr) {
    if (IsIconic(previous)) ShowWindow(previous, SW_RESTORE);
    SetForegroundWindow(previous);
  }
  PumpFor(kHandBackMs);

  char after[kTitleBytes];
  Title(GetForegroundWindow(), after);
  std::printf(
      "switchaway: in front %s for %lu ms, the other window %s; foreground before "
      "\"%s\", after \"%s\"\n",
      inFront ? "yes" : "no", static_cast<unsigned long>(ms),
      minimised ? "minimised meanwhile" : "left as it was", before, after);
  std::fflush(stdout);
  return inFront ? 0 : 1;
}
