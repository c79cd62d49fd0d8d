#include "platform/sdl2/saver.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace plat {
namespace {

struct SaverState {
  SaverKind kind = SaverKind::kNone;  // how the saver was started; kNone when it was not
  Display* watch = nullptr;           // the connection that watches the foreign window
  Window window = 0;                  // the foreign window drawn into
  int width = 0;                      // its size as last seen
  int height = 0;
  bool gone = false;  // the foreign window has been destroyed
  int xErrors = 0;    // X errors seen, on any connection: none of them ends the saver
};

SaverState state;

// A foreign window can go at any moment, and every request for it then fails: Xlib's
// default handler would end the process on the first, and SDL's hangs it. The watch
// notices the end and the saver ends cleanly instead.
int CountError(Display*, XErrorEvent*) {
  ++state.xErrors;
  return 0;
}

std::string Failure(const SaverTarget& target, const std::string& what) {
  const std::string named = target.named.empty() ? "" : "'" + target.named + "': ";
  return "ffxdemo: " + named + what;
}

}  // namespace

std::string SaverStart(const SaverTarget& target) {
  state = SaverState{};
  if (target.kind == SaverKind::kOwnWindow) {
    state.kind = target.kind;
    return "";
  }
  if (target.kind != SaverKind::kRoot && target.kind != SaverKind::kWindowId) {
    return Failure(target, "not a screen saver's argument on this system");
  }
  const char* name = std::getenv("DISPLAY");
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    return Failure(target,
                   name == nullptr || name[0] == '\0'
                       ? "no X display to draw on: DISPLAY is unset"
                       : std::string("no X display to draw on at DISPLAY \"") + name + "\"");
  }
  XSetErrorHandler(CountError);
  const Window window = target.kind == SaverKind::kRoot ? DefaultRootWindow(display)
                                                        : static_cast<Window>(target.window);
  XWindowAttributes attributes;
  const int errorsBefore = state.xErrors;
  if (XGetWindowAttributes(display, window, &attributes) == 0 || state.xErrors != errorsBefore) {
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(window));
    const std::string where = DisplayString(display);
    XCloseDisplay(display);
    return Failure(target, std::string("no window ") + id + " on the X display \"" + where + "\"");
  }
  XSelectInput(display, window, StructureNotifyMask);
  XSync(display, False);
  state.kind = target.kind;
  state.watch = display;
  state.window = window;
  state.width = attributes.width;
  state.height = attributes.height;
  return "";
}

bool SaverRunning() { return state.kind != SaverKind::kNone; }

bool SaverInForeignWindow() { return state.watch != nullptr; }

SDL_Window* SaverWrapWindow() {
  if (state.watch == nullptr || state.gone) return nullptr;
  SDL_Window* window = SDL_CreateWindowFrom(
      reinterpret_cast<const void*>(static_cast<std::uintptr_t>(state.window)));
  // Over SDL's own handler, which would ask the server to restore its modes from inside
  // Xlib's error path and hang there.
  XSetErrorHandler(CountError);
  return window;
}
SaverWindowNews SaverPollWindow() {
  if (state.watch == nullptr || state.gone) return SaverWindowNews::kNone;
  SaverWindowNews news = SaverWindowNews::kNone;
  while (XPending(state.watch) > 0) {
    XEvent event;
    XNextEvent(state.watch, &event);
    if (event.type == DestroyNotify && event.xdestroywindow.window == state.window) {
      state.gone = true;
      return SaverWindowNews::kGone;
    }
    if (event.type == ConfigureNotify && event.xconfigure.window == state.window &&
        (event.xconfigure.width != state.width || event.xconfigure.height != state.height)) {
      state.width = event.xconfigure.width;
      state.height = event.xconfigure.height;
      news = SaverWindowNews::kResized;
    }
  }
  return news;
}

bool SaverPassesInput(const InputEvent& input) { return input.kind == InputKind::CloseRequest; }

}  // namespace plat
