// winplace: finds another process's top-level window by its title, does one thing to it if
// asked, and tells where its client area lies and what kind of window it is.
//
//   winplace TITLE                      tell only
//   winplace TITLE size WIDTH HEIGHT    give its client area that size first
//   winplace TITLE minimise | restore   minimise it, or restore it, first
//
// Prints one line: "client LEFT TOP WIDTH HEIGHT", then whether the window is an overlapped
// one with a caption, a sizing border and a system menu ("overlapped yes"), whether it is
// minimised, and whether it is the foreground window. Waits up to 20 s for the window.
// Exit code 0 when it was found, 1 when it was not, 2 for a wrong command line.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr DWORD kPollMs = 50;
constexpr DWORD kWaitMs = 20000;
// The kinds of frame an overlapped window has.
constexpr LONG_PTR kOverlapped = WS_CAPTION | WS_THICKFRAME | WS_SYSMENU;

HWND Find(const char* title) {
  for (DWORD waited = 0; waited < kWaitMs; waited += kPollMs) {
    const HWND window = FindWindowA(nullptr, title);
    if (window != nullptr && IsWindowVisible(window)) return window;
    Sleep(kPollMs);
  }
  return nullptr;
}

// Gives the client area of `window` the size asked, where it lies now.
void SizeClient(HWND window, int width, int height) {
  RECT outer{0, 0, width, height};
  AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrA(window, GWL_EXSTYLE)));
  SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

int main(int argc, char** argv) {
  const bool size = argc == 5 && std::strcmp(argv[2], "size") == 0;
  const bool show =
      argc == 3 && (std::strcmp(argv[2], "minimise") == 0 || std::strcmp(argv[2], "restore") == 0);
  if (argc != 2 && !size && !show) {
    std::fprintf(stderr, "usage: winplace TITLE [size WIDTH HEIGHT | minimise | restore]\n");
    return 2;
  }
  const HWND window = Find(argv[1]);
  if (window == nullptr) {
    std::printf("winplace: no window \"%s\"\n", argv[1]);
    return 1;
  }
  if (size) SizeClient(window, std::atoi(argv[3]), std::atoi(argv[4]));
  if (show) ShowWindow(window, std::strcmp(argv[2], "minimise") == 0 ? SW_MINIMIZE : SW_RESTORE);
  if (size || show) Sleep(kPollMs * 10);
  RECT client;
  GetClientRect(window, &client);
  POINT corner{0, 0};
  ClientToScreen(window, &corner);
  const LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
  std::printf("client %ld %ld %ld %ld overlapped %s minimised %s foreground %s\n", corner.x,
              corner.y, client.right - client.left, client.bottom - client.top,
              (style & kOverlapped) == kOverlapped ? "yes" : "no", IsIconic(window) ? "yes" : "no",
              GetForegroundWindow() == window ? "yes" : "no");
  return 0;
}
