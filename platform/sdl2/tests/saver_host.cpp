// A plain X window for the saver's tests to draw into, as a screen-saver framework's window
// or its settings' preview would be: made at a size and place, filled grey so that a saver
// that leaves some of it undrawn shows, its id printed on standard output. It stays until
// standard input ends; the line "destroy" takes the window down first, as a framework does
// when it is done with a saver.
//
//   sdl2_saver_host WIDTH HEIGHT X Y
//
// Exit code 0 at the end of standard input, 2 for a wrong command line or no X display.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

constexpr unsigned long kGrey = 0x808080;  // untouched by the saver

bool ParseSide(const char* text, int& value) {
  char* end = nullptr;
  const long parsed = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || parsed < 0 || parsed > 16384) return false;
  value = static_cast<int>(parsed);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int width = 0, height = 0, x = 0, y = 0;
  if (argc != 5 || !ParseSide(argv[1], width) || !ParseSide(argv[2], height) ||
      !ParseSide(argv[3], x) || !ParseSide(argv[4], y) || width == 0 || height == 0) {
    std::fprintf(stderr, "usage: sdl2_saver_host WIDTH HEIGHT X Y\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "sdl2_saver_host: no X display\n");
    return 2;
  }
  XSetWindowAttributes attributes{};
  attributes.background_pixel = kGrey;
  // Placed where asked, without a window manager's say.
  attributes.override_redirect = True;
  const Window window =
      XCreateWindow(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                    static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                    CWBackPixel | CWOverrideRedirect, &attributes);
  XStoreName(display, window, "saver host");
  XMapRaised(display, window);
  XSync(display, False);
  std::printf("%lu\n", window);
  std::fflush(stdout);

  std::string line;
  while (std::getline(std::cin, line)) {
    if (line == "destroy") {
      XDestroyWindow(display, window);
      XSync(display, False);
      std::printf("destroyed\n");
      std::fflush(stdout);
    }
  }
  XCloseDisplay(display);
  return 0;
}
