// The back end for a real screen: one SDL2 window, on the whole screen (full-screen-desktop
// mode) or as a window of the desktop's (window.cpp), the display mode shown on it by the
// kit's presentation rule (present.cpp), SDL's events reported to the layer as they come, less
// the keys the platform takes for itself (keys.cpp) and the back end's own doings to its window.
// This file starts SDL's video, says why where there is no display, holds the table of
// operations, and keeps a screen saver's input to the requests to end (saver.cpp).
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/backend.h"
#include "platform/sdl2/box_window.h"
#include "platform/sdl2/internal.h"
#include "platform/sdl2/saver.h"

namespace plat::sdl2 {
namespace {

// How the people who read it are told what to do without a screen.
constexpr char kNoDisplayAdvice[] =
    "start it in a desktop session, or record frames with ffxdemo-record";
// How long a saver waiting for input sleeps between looks at its foreign window.
constexpr int kSaverWaitMs = 50;

// An environment variable's value, or null where it is unset or empty.
const char* Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? value : nullptr;
}

// Why there is no display, in one line on standard error: written before the program's box
// that names only its failed step.
void ReportNoDisplay(const std::string& why) {
  std::fprintf(stderr, "no display: %s; %s\n", why.c_str(), kNoDisplayAdvice);
  std::fflush(stderr);
}

// What became of DISPLAY: SDL says only that its X11 driver is "not available", so the
// socket a local display's server listens on tells whether one runs there at all.
std::string XDisplayFate(const char* display) {
  if (display == nullptr) return "DISPLAY is unset";
  const std::string name = display;
  const std::string quoted = "DISPLAY \"" + name + "\"";
  if (name[0] == ':') {
    const std::string socket = "/tmp/.X11-unix/X" + name.substr(1, name.find('.') - 1);
    if (access(socket.c_str(), F_OK) != 0) return "no X server runs at " + quoted;
  }
  return "the X server at " + quoted + " refused the connection";
}

// The same for WAYLAND_DISPLAY, whose socket lies in XDG_RUNTIME_DIR unless it is a path.
std::string WaylandDisplayFate(const char* display) {
  if (display == nullptr) return "WAYLAND_DISPLAY is unset";
  const std::string quoted = std::string("WAYLAND_DISPLAY \"") + display + "\"";
  const char* runtime = Variable("XDG_RUNTIME_DIR");
  if (display[0] != '/' && runtime == nullptr) return quoted + " without XDG_RUNTIME_DIR";
  const std::string socket = display[0] == '/' ? display : std::string(runtime) + "/" + display;
  if (access(socket.c_str(), F_OK) != 0) return "no Wayland compositor runs at " + quoted;
  return "the Wayland compositor at " + quoted + " refused the connection";
}

// What SDL's failed start means for the person who started the program.
std::string NoDisplayReason() {
  if (const char* driver = Variable("SDL_VIDEODRIVER")) {
    return std::string("SDL_VIDEODRIVER asks for \"") + driver + "\", which failed (" +
           SDL_GetError() + ")";
  }
  const char* x = Variable("DISPLAY");
  const char* wayland = Variable("WAYLAND_DISPLAY");
  if (x == nullptr && wayland == nullptr) return "DISPLAY and WAYLAND_DISPLAY are unset";
  return XDisplayFate(x) + ", and " + WaylandDisplayFate(wayland);
}

// Video drivers of SDL's that show nothing on any screen.
bool IsStandIn(const char* driver) {
  return driver != nullptr &&
         (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// SDL's flags for the icon of a box of this kind.
Uint32 BoxFlags(MessageBoxKind kind) {
  switch (kind) {
    case MessageBoxKind::Error:
      return SDL_MESSAGEBOX_ERROR;
    case MessageBoxKind::Warning:
      return SDL_MESSAGEBOX_WARNING;
    case MessageBoxKind::Question:
    case MessageBoxKind::Information:
      return SDL_MESSAGEBOX_INFORMATION;
    case MessageBoxKind::Plain:
      break;
  }
  return 0;
}

struct VideoState {
  bool tried = false;  // SDL's video start-up has been attempted
  bool up = false;     // SDL's video subsystem is running (there is a display)
};

VideoState video;

// Does what one of SDL's events means: its input to the layer, and the back end's own part.
// True when it reported input.
bool Handle(const SDL_Event& event) {
  SDL_Event next;
  const bool hasNext = SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1;
  SdlMeaning meaning = MeaningOf(event, hasNext ? &next : nullptr);
  if (SaverRunning()) {
    // The framework takes keys and the pointer itself: no platform key, and only the requests
    // to end reach the program.
    if (meaning.takesNext) SDL_PeepEvents(&next, 1, SDL_GETEVENT, next.type, next.type);
    meaning.takesNext = false;
    meaning.platformKey = PlatformKey::kNone;
    meaning.reports = meaning.reports && SaverPassesInput(meaning.input);
  }
  if (KeysTake(event, meaning)) return false;
  const bool own = WindowTakesEvent(event, meaning);
  if (meaning.takesNext) SDL_PeepEvents(&next, 1, SDL_GETEVENT, next.type, next.type);
  if (meaning.redraws) Redraw();
  if (meaning.changesDisplay) PresentNewDisplay();
  if (own || !meaning.reports) return false;
  QueueInput(meaning.input);
  return true;
}

class SdlBackend final : public Backend {
 public:
  void Configure(const StartOptions& options) override {
    WindowConfigure(options.window);
    PresentConfigure(options.presentation);
  }

  std::string StartSaver(const SaverTarget& target) override {
    std::string why = SaverStart(target);
    // A saver in a window of its own shows it as the demo's window.
    if (why.empty() && target.kind == SaverKind::kOwnWindow) WindowConfigure(true);
    return why;
  }

  void DesktopSize(int& width, int& height) override {
    width = 0;
    height = 0;
    if (!StartVideo()) return;
    const int display = TheWindow() != nullptr ? SDL_GetWindowDisplayIndex(TheWindow()) : 0;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) != 0) return;
    width = mode.w;
    height = mode.h;
  }

  bool OpenWindow(int width, int height) override { return WindowOpen(width, height); }

  // The program's exclusive mode is the whole screen, unless the person asked for a window.
  void SetFullscreen(bool on) override {
    if (TheWindow() != nullptr && !SaverInForeignWindow()) WindowSetExclusive(on);
  }

  bool SetMode(int width, int height) override {
    if (!PresentSetMode(width, height)) return false;
    WindowNewMode(width, height);
    Redraw();
    return true;
  }

  void PumpEvents() override {
    if (!video.up) return;
    if (SaverRunning()) WindowPumpSaver();
    SDL_Event event;
    while (SDL_PollEvent(&event) == 1) Handle(event);
    WindowSettle();
  }

  void WaitEvents() override {
    if (!video.up) return;
    bool reported = false;
    SDL_Event event;
    while (!reported) {
      // The foreign window's news comes on a connection of the saver's, which SDL does not
      // wait on.
      if (SaverInForeignWindow()) {
        reported = WindowPumpSaver();
        if (!reported && SDL_WaitEventTimeout(&event, kSaverWaitMs) == 1) reported = Handle(event);
        continue;
      }
      const int wait = WindowWaitMs();
      const int got = wait < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, wait);
      if (got == 1) {
        reported = Handle(event);
      } else if (wait < 0) {
        return;
      }
      reported = WindowSettle() || reported;
    }
    PumpEvents();
  }

  void Present(const std::uint8_t* pixels, int width, int height, int pitch) override {
    PresentFrame(pixels, width, height, pitch);
  }

  // SDL's own box first; where it cannot show (on X11 it needs the server's core fonts,
  // which many machines lack), the back end's own.
  void ShowMessageBox(const char* text, const char* caption, MessageBoxKind kind,
                      bool hasOwner) override {
    // Nobody can answer a box behind the framework's grab of the input: the line the layer
    // wrote on standard error is all a saver says.
    if (SaverRunning()) return;
    SDL_Window* parent = hasOwner ? TheWindow() : nullptr;
    if (StartVideo() && SDL_ShowSimpleMessageBox(BoxFlags(kind), caption, text, parent) == 0) {
      return;
    }
    if (video.up) ShowBoxWindow(text, caption, parent, TheWindow());
  }

  std::uint32_t Milliseconds() override { return static_cast<std::uint32_t>(SDL_GetTicks64()); }

  // The framework owns the pointer over its window, and the screen saver it runs.
  void ShowPointer(bool visible) override {
    if (!SaverInForeignWindow()) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
  }

  void InhibitScreenSaver(bool inhibit) override {
    if (SaverRunning() || !StartVideo()) return;
    if (inhibit) {
      SDL_DisableScreenSaver();
    } else {
      SDL_EnableScreenSaver();
    }
  }
};

}  // namespace

void ReportNoWindow(const char* what) {
  std::fprintf(stderr, "the display refused %s: %s; %s\n", what, SDL_GetError(), kNoDisplayAdvice);
  std::fflush(stderr);
}

bool StartVideo() {
  if (video.tried) return video.up;
  video.tried = true;
  // Signals keep their usual meaning; the screen saver is the layer's to allow or not;
  // closing the window is a request the program answers, not an end of the event loop.
  // A saver ends on the framework's SIGTERM or SIGINT, which SDL turns into its quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, SaverRunning() ? "0" : "1");
  if (SaverInForeignWindow()) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  video.up = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (video.up && IsStandIn(SDL_GetCurrentVideoDriver()) &&
      SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
    // SDL falls back to a driver without a screen when it finds none; a person would see
    // nothing, so that counts as no display unless it was asked for by name.
    ReportNoDisplay(NoDisplayReason());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    video.up = false;
  } else if (!video.up) {
    ReportNoDisplay(NoDisplayReason());
  }
  return video.up;
}

}  // namespace plat::sdl2

namespace plat {

Backend& TheBackend() {
  static sdl2::SdlBackend backend;
  return backend;
}

}  // namespace plat
