// The program's window: on the whole screen (full-screen-desktop mode) or as a resizable window
// of the desktop's, as the kit's shown state says from the person's keys and the program's
// exclusive mode. This file carries out its steps and reports what the system did; while its
// own steps are under way, what the system does to the window is theirs, and an activation it
// brings is held until the switch has settled, then reported as it is. A screen saver's
// foreign window is the framework's: it is drawn into as it is, never switched or placed.
#include <algorithm>

#include "platform/kit/shown.h"
#include "platform/sdl2/internal.h"
#include "platform/sdl2/saver.h"

// After the back end's own headers: X11's names are short and many.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace plat::sdl2 {
namespace {

constexpr char kWindowTitle[] = "ffxdemo";
// The mode a window is first made for, before the program sets one: the one it emulates.
constexpr int kFirstModeWidth = 320;
constexpr int kFirstModeHeight = 240;
// Milliseconds SDL's wait for an event lasts while a switch settles, so that it settles on
// time even where the system reports nothing more.
constexpr int kSettleWaitMs = 20;

struct WindowState {
  SDL_Window* window = nullptr;      // the program's window, once opened
  SDL_Renderer* renderer = nullptr;  // draws into the window, vsync requested
  ShownState shown;                  // window or screen, and where the window goes back to
  bool windowed = false;             // the person asked for a window at the start (--window)
  int placedForWidth = 0;            // the mode the window's place was last found for
  int placedForHeight = 0;
  bool coversScreen = false;    // as last reported to the shown state
  Uint8 heldFocus = 0;          // the last focus event held while switching, 0 for none
  int switches = 0;             // switch keys pressed since the events were last handled
  bool saverActivated = false;  // a saver's program has been told it is active
};

WindowState state;

std::uint32_t NowMs() { return static_cast<std::uint32_t>(SDL_GetTicks64()); }

// Where a window for a mode goes: the kit's rule over the work area of the first display (the
// desktop less its panels, where the system says so).
Rect FirstPlace(int modeWidth, int modeHeight) {
  SDL_Rect work{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(0, &work) != 0 || work.w <= 0 || work.h <= 0) {
    SDL_GetDisplayBounds(0, &work);
  }
  state.placedForWidth = modeWidth;
  state.placedForHeight = modeHeight;
  return WindowPlacement(Rect{work.x, work.y, work.w, work.h}, modeWidth, modeHeight);
}

SDL_Rect DisplayBounds() {
  SDL_Rect bounds{0, 0, 0, 0};
  SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(state.window), 0), &bounds);
  return bounds;
}

// The window's X11 display and window, where SDL runs on X11; false elsewhere.
bool X11Window(Display*& display, ::Window& window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(state.window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  display = info.info.x11.display;
  window = info.info.x11.window;
  return true;
}

// Where the system has the client area now, where SDL runs on X11. SDL's own record lags
// behind a window manager that changes the window's frame as it leaves the screen, and SDL
// reports no move to a place it already holds.
bool SystemClientArea(Rect& area) {
  Display* display = nullptr;
  ::Window window = 0;
  if (!X11Window(display, window)) return false;
  XWindowAttributes attributes;
  ::Window child = 0;
  int x = 0;
  int y = 0;
  if (XGetWindowAttributes(display, window, &attributes) == 0 ||
      XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child) == 0) {
    return false;
  }
  area = Rect{x, y, attributes.width, attributes.height};
  return true;
}

// Where SDL runs on X11, the system fills what a resize uncovers of the window with black
// instead of leaving whatever the screen showed there until the next picture is drawn.
void BlackBackground() {
  Display* display = nullptr;
  ::Window window = 0;
  if (!X11Window(display, window)) return;
  XSetWindowBackground(display, window, BlackPixel(display, DefaultScreen(display)));
  XFlush(display);
}

// True where an X11 window manager runs (one that says so, as every current one does), false
// where none does or SDL does not run on X11.
bool WindowManagerRuns() {
  Display* display = nullptr;
  ::Window window = 0;
  if (!X11Window(display, window)) return false;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == 0) return false;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long left = 0;
  unsigned char* value = nullptr;
  const bool read = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                       XA_WINDOW, &type, &format, &count, &left, &value) == Success;
  const bool runs = read && type == XA_WINDOW && count == 1;
  if (value != nullptr) XFree(value);
  return runs;
}

// Tells the shown state what the system did to the window, for a report that is its event alone.
void ReportEvent(ShownEvent event) {
  ShownReport report;
  report.event = event;
  ShownReported(state.shown, report, NowMs());
}

// How the window manager holds the window maximised, where SDL runs on X11, read from the
// window's state as the manager sets it: SDL's own flag counts only a window maximised both
// ways, and comes after its new size. A manager that maximises one axis at a time (fluxbox)
// shows a person's maximise, on a slow desktop, as a window maximised down only for a while;
// its size then is the manager's, not a place the person chose.
void ReportMaximisedAxes() {
  Display* display = nullptr;
  ::Window window = 0;
  if (!X11Window(display, window)) return;
  const Atom property = XInternAtom(display, "_NET_WM_STATE", True);
  const Atom down = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", True);
  const Atom across = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", True);
  if (property == 0 || down == 0 || across == 0) return;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long left = 0;
  unsigned char* value = nullptr;
  bool isDown = false;
  bool isAcross = false;
  if (XGetWindowProperty(display, window, property, 0, 64, False, XA_ATOM, &type, &format, &count,
                         &left, &value) == Success &&
      type == XA_ATOM && format == 32) {
    const auto* atoms = reinterpret_cast<const Atom*>(value);
    for (unsigned long i = 0; i < count; ++i) {
      isDown = isDown || atoms[i] == down;
      isAcross = isAcross || atoms[i] == across;
    }
  }
  if (value != nullptr) XFree(value);
  const bool both = isDown && isAcross;
  const bool one = isDown != isAcross;
  if (both && !state.shown.maximised) ReportEvent(ShownEvent::kMaximised);
  if (!both && state.shown.maximised && !state.shown.minimised) ReportEvent(ShownEvent::kRestored);
  if (one != state.shown.axisMaximised) {
    ReportEvent(one ? ShownEvent::kAxisMaximised : ShownEvent::kAxisRestored);
  }
}

// Tells the shown state where the window is, as the system has it, when it differs from what
// it was last told; how the window is maximised first, so that the size is taken as what it is.
void ReportClientArea(const Rect& area) {
  ReportMaximisedAxes();
  const std::uint32_t now = NowMs();
  const Rect& known = state.shown.client;
  if (area.x != known.x || area.y != known.y) {
    ShownReport moved;
    moved.event = ShownEvent::kMoved;
    moved.x = area.x;
    moved.y = area.y;
    ShownReported(state.shown, moved, now);
  }
  if (area.width != known.width || area.height != known.height) {
    ShownReport resized;
    resized.event = ShownEvent::kResized;
    resized.width = area.width;
    resized.height = area.height;
    ShownReported(state.shown, resized, now);
  }
}

// Tells the shown state when the window has come to cover the whole screen or has left it:
// SDL's full-screen flag, and the display's size as the system last reported the window's.
void ReportScreen() {
  Rect area{0, 0, 0, 0};
  if (!SystemClientArea(area)) {
    SDL_GetWindowPosition(state.window, &area.x, &area.y);
    SDL_GetWindowSize(state.window, &area.width, &area.height);
  }
  const SDL_Rect bounds = DisplayBounds();
  const bool full = (SDL_GetWindowFlags(state.window) & SDL_WINDOW_FULLSCREEN) != 0;
  const bool covers = full && area.x == bounds.x && area.y == bounds.y && area.width == bounds.w &&
                      area.height == bounds.h;
  if (!state.coversScreen && covers) {
    state.coversScreen = covers;
    ReportEvent(ShownEvent::kScreenEntered);
  } else if (state.coversScreen && !full) {
    state.coversScreen = covers;
    ReportEvent(ShownEvent::kScreenLeft);
  }
}

// What the shown state asks for, in its order. A desktop without a window manager makes no
// window full screen by itself: there the window takes the display's place and size first.
void Carry(const ShownSteps& steps) {
  if (!steps.Any() || state.window == nullptr) return;
  // Black first, where the window is now: the system may show the window's last picture at
  // its new place before the next one is drawn.
  Redraw();
  if (steps.toScreen && !WindowManagerRuns()) {
    const SDL_Rect bounds = DisplayBounds();
    SDL_SetWindowPosition(state.window, bounds.x, bounds.y);
    SDL_SetWindowSize(state.window, bounds.w, bounds.h);
  }
  if (steps.toScreen) SDL_SetWindowFullscreen(state.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  if (steps.toWindow) {
    SDL_SetWindowFullscreen(state.window, 0);
    SDL_SetWindowBordered(state.window, SDL_TRUE);
    SDL_SetWindowResizable(state.window, SDL_TRUE);
  }
  if (steps.place) {
    if (state.shown.maximised) SDL_RestoreWindow(state.window);
    SDL_SetWindowSize(state.window, steps.client.width, steps.client.height);
    SDL_SetWindowPosition(state.window, steps.client.x, steps.client.y);
  }
  if (steps.maximise) SDL_MaximizeWindow(state.window);
  ShownCarried(state.shown, NowMs());
  ReportScreen();
  Redraw();
}

// Vsync where the renderer has it.
bool MakeRenderer() {
  state.renderer = SDL_CreateRenderer(state.window, -1, SDL_RENDERER_PRESENTVSYNC);
  if (state.renderer == nullptr) state.renderer = SDL_CreateRenderer(state.window, -1, 0);
  return state.renderer != nullptr;
}

// SDL reads a foreign window's size once, when it wraps it: a new size is a new wrap.
void WrapForeignWindowAgain() {
  PresentRelease(true);
  if (state.renderer != nullptr) SDL_DestroyRenderer(state.renderer);
  if (state.window != nullptr) SDL_DestroyWindow(state.window);
  state.renderer = nullptr;
  state.window = SaverWrapWindow();
  if (state.window == nullptr || !MakeRenderer()) return;
  PresentStart();
  Redraw();
}

// The window just made, given its renderer; false, having said why and with no window left,
// where either could not be made.
bool WindowMade() {
  if (state.window == nullptr) {
    ReportNoWindow("a window");
    return false;
  }
  if (!MakeRenderer()) {
    ReportNoWindow("to draw into the window");
    SDL_DestroyWindow(state.window);
    state.window = nullptr;
    return false;
  }
  return true;
}

// A saver's foreign window, wrapped as it is; the shown state has no part in it.
bool OpenForeignWindow() {
  state.window = SaverWrapWindow();
  if (!WindowMade()) return false;
  SDL_StartTextInput();
  PresentStart();
  Redraw();
  return true;
}

}  // namespace

void WindowConfigure(bool windowed) { state.windowed = windowed; }

SDL_Window* TheWindow() { return state.window; }

SDL_Renderer* TheRenderer() { return state.renderer; }

bool WindowOpen(int width, int height) {
  if (!StartVideo()) return false;
  if (SaverInForeignWindow()) return OpenForeignWindow();
  const ShownSteps steps = ShownStart(state.shown, state.windowed,
                                      FirstPlace(kFirstModeWidth, kFirstModeHeight), NowMs());
  if (steps.toScreen) {
    SDL_Rect bounds{0, 0, width, height};
    SDL_GetDisplayBounds(0, &bounds);
    state.window = SDL_CreateWindow(kWindowTitle, bounds.x, bounds.y, width, height,
                                    SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_ALLOW_HIGHDPI |
                                        SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
  } else {
    // A window of the desktop's, sized for the mode; the program's size is the screen's.
    const Rect place = steps.client;
    state.window =
        SDL_CreateWindow(kWindowTitle, place.x, place.y, place.width, place.height,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
  }
  if (!WindowMade()) return false;
  BlackBackground();
  SDL_RaiseWindow(state.window);
  SDL_StartTextInput();
  // SDL reports no size for a window it has just made.
  Rect area = state.shown.client;
  SDL_GetWindowSize(state.window, &area.width, &area.height);
  ReportClientArea(area);
  ShownCarried(state.shown, NowMs());
  ReportScreen();
  PresentStart();
  Redraw();
  return true;
}

void WindowSetExclusive(bool on) { Carry(ShownSetExclusive(state.shown, on, NowMs())); }

void WindowNewMode(int modeWidth, int modeHeight) {
  if (state.window == nullptr || SaverInForeignWindow() ||
      (modeWidth == state.placedForWidth && modeHeight == state.placedForHeight)) {
    return;
  }
  Carry(ShownNewMode(state.shown, FirstPlace(modeWidth, modeHeight), NowMs()));
}

// The program hears nothing of it: its flip chain, its frame count and the pace go on as they
// were. Carried out once the pending events are handled, so that presses that came together
// cost one switch, or none.
void WindowSwitch() { ++state.switches; }

bool WindowSettling() { return state.shown.settling; }

bool WindowTakesEvent(const SDL_Event& event, const SdlMeaning& meaning) {
  if (event.type != SDL_WINDOWEVENT || state.window == nullptr || SaverInForeignWindow()) {
    return false;
  }
  Rect area = state.shown.client;
  switch (event.window.event) {
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      if (!SystemClientArea(area) && event.window.event == SDL_WINDOWEVENT_MOVED) {
        area.x = event.window.data1;
        area.y = event.window.data2;
      } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        area.width = event.window.data1;
        area.height = event.window.data2;
      }
      ReportClientArea(area);
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
      ReportEvent(ShownEvent::kMaximised);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      ReportEvent(ShownEvent::kMinimised);
      break;
    case SDL_WINDOWEVENT_RESTORED:
      ReportEvent(ShownEvent::kRestored);
      break;
    default:
      break;
  }
  ReportScreen();
  const bool activation = meaning.reports && (meaning.input.kind == InputKind::Activated ||
                                              meaning.input.kind == InputKind::Deactivated);
  if (!activation || !state.shown.settling) return false;
  if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
      event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
    state.heldFocus = event.window.event;
  }
  return true;
}

bool WindowSettle() {
  if (state.window == nullptr || SaverInForeignWindow()) return false;
  if (state.switches % 2 != 0) Carry(ShownToggle(state.shown, NowMs()));
  state.switches = 0;
  Rect area;
  if (state.shown.settling && SystemClientArea(area)) ReportClientArea(area);
  if (state.shown.settling) ReportScreen();
  // SDL reports no maximising it did itself, where the system was quick to do it too.
  const bool maximised = (SDL_GetWindowFlags(state.window) & SDL_WINDOW_MAXIMIZED) != 0;
  if (state.shown.settling && state.shown.targetMaximised && maximised && !state.shown.maximised) {
    ReportEvent(ShownEvent::kMaximised);
  }
  const ShownSettled settled = ShownSettle(state.shown, NowMs());
  Carry(settled.steps);
  if (!settled.ended) return false;
  Redraw();
  // Hidden and shown again is the switch's doing; hidden still, or the focus gone to another
  // window and not back, is what the program hears.
  const Uint32 flags = SDL_GetWindowFlags(state.window);
  const Uint8 focus = state.heldFocus;
  state.heldFocus = 0;
  if ((flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0 ||
      (focus == SDL_WINDOWEVENT_FOCUS_LOST && (flags & SDL_WINDOW_INPUT_FOCUS) == 0)) {
    QueueInput(InputEvent{InputKind::Deactivated});
    return true;
  }
  if (focus != SDL_WINDOWEVENT_FOCUS_GAINED) return false;
  QueueInput(InputEvent{InputKind::Activated});
  return true;
}

int WindowWaitMs() { return state.shown.settling ? kSettleWaitMs : -1; }

bool WindowPumpSaver() {
  bool reported = false;
  if (!state.saverActivated && state.window != nullptr) {
    state.saverActivated = true;
    QueueInput(InputEvent{InputKind::Activated});
    reported = true;
  }
  switch (SaverPollWindow()) {
    case SaverWindowNews::kResized:
      WrapForeignWindowAgain();
      break;
    case SaverWindowNews::kGone:
      // Nothing is drawn into a window that is not there any more; the renderer's end takes
      // its textures.
      PresentRelease(false);
      if (state.renderer != nullptr) SDL_DestroyRenderer(state.renderer);
      state.renderer = nullptr;
      QueueInput(InputEvent{InputKind::CloseRequest});
      reported = true;
      break;
    case SaverWindowNews::kNone:
      break;
  }
  return reported;
}

}  // namespace plat::sdl2
