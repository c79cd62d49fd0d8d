// The back end for a real screen: one SDL2 window, on the whole screen (full-screen-desktop
// mode) or as a window of the desktop's, the display mode shown on it by the kit's
// presentation rule, SDL's events reported to the layer as they come, less the keys the
// platform takes for itself (switching between window and screen, saving a picture).
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <bitset>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/kit/pace.h"
#include "platform/kit/present.h"
#include "platform/kit/scale.h"
#include "platform/sdl2/box_window.h"
#include "platform/sdl2/notice.h"
#include "platform/sdl2/saver.h"
#include "platform/sdl2/shot.h"
#include "platform/sdl2/translate.h"

namespace plat {
namespace {

constexpr char kWindowTitle[] = "ffxdemo";
constexpr int kBytesPerPixel = 4;    // presented frames are 32-bit 0x00RRGGBB
constexpr int kMaxModeSide = 16384;  // refuse larger modes even if a texture could hold them
// Where the display does not say its rate, presents that come back sooner than half a
// refresh at this rate are taken as not held by the screen.
constexpr int kDefaultRefreshHz = 60;
// The mode a window is first made for, before the program sets one: the one it emulates.
constexpr int kFirstModeWidth = 320;
constexpr int kFirstModeHeight = 240;
// How long a saver waiting for input sleeps between looks at its foreign window.
constexpr int kSaverWaitMs = 50;
// How the people who read it are told what to do without a screen.
constexpr char kNoDisplayAdvice[] =
    "start it in a desktop session, or record frames with ffxdemo-record";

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

// The same for a display that is there but refuses the window, with SDL's reason.
void ReportNoWindow(const char* what) {
  std::fprintf(stderr, "the display refused %s: %s; %s\n", what, SDL_GetError(), kNoDisplayAdvice);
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

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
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

class SdlBackend final : public Backend {
 public:
  void Configure(const StartOptions& options) override {
    windowed_ = options.window;
    presentation_ = options.presentation;
  }

  std::string StartSaver(const SaverTarget& target) override {
    std::string why = plat::SaverStart(target);
    // A saver in a window of its own shows it as the demo's window.
    if (why.empty() && target.kind == SaverKind::kOwnWindow) windowed_ = true;
    return why;
  }

  void DesktopSize(int& width, int& height) override {
    width = 0;
    height = 0;
    if (!StartVideo()) return;
    const int display = window_ != nullptr ? SDL_GetWindowDisplayIndex(window_) : 0;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) != 0) return;
    width = mode.w;
    height = mode.h;
  }

  bool OpenWindow(int width, int height) override {
    if (!StartVideo()) return false;
    if (SaverInForeignWindow()) {
      window_ = SaverWrapWindow();
    } else if (windowed_) {
      // A window of the desktop's, sized for the mode; the program's size is the screen's.
      const Rect place = WindowedPlace(kFirstModeWidth, kFirstModeHeight);
      window_ =
          SDL_CreateWindow(kWindowTitle, place.x, place.y, place.width, place.height,
                           SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
      shownAsWindow_ = window_ != nullptr;
    } else {
      SDL_Rect bounds{0, 0, width, height};
      SDL_GetDisplayBounds(0, &bounds);
      window_ = SDL_CreateWindow(kWindowTitle, bounds.x, bounds.y, width, height,
                                 SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_ALLOW_HIGHDPI |
                                     SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
    }
    if (window_ == nullptr) {
      ReportNoWindow("a window");
      return false;
    }
    if (!MakeRenderer()) {
      ReportNoWindow("to draw into the window");
      SDL_DestroyWindow(window_);
      window_ = nullptr;
      return false;
    }
    if (!SaverInForeignWindow()) SDL_RaiseWindow(window_);
    SDL_StartTextInput();
    UpdateRefreshPeriod();
    DropWindowEvents();
    if (modeWidth_ > 0) MakeTexture();
    Redraw();
    return true;
  }

  // The program's exclusive mode is the whole screen, unless the person asked for a window.
  void SetFullscreen(bool on) override {
    if (window_ == nullptr || SaverInForeignWindow()) return;
    programFullscreen_ = on;
    ShowOnScreenOrWindow();
    UpdateRefreshPeriod();
    DropWindowEvents();
    Redraw();
  }

  bool SetMode(int width, int height) override {
    if (width > kMaxModeSide || height > kMaxModeSide) return false;
    if (renderer_ != nullptr) {
      SDL_RendererInfo info;
      if (SDL_GetRendererInfo(renderer_, &info) == 0 &&
          ((info.max_texture_width > 0 && width > info.max_texture_width) ||
           (info.max_texture_height > 0 && height > info.max_texture_height))) {
        return false;
      }
    }
    modeWidth_ = width;
    modeHeight_ = height;
    hasFrame_ = false;
    if (renderer_ != nullptr && !MakeTexture()) return false;
    // A window made for another mode is made for this one.
    if (shownAsWindow_ && placedFor_ != Size{width, height}) PlaceWindow();
    Redraw();
    return true;
  }

  void PumpEvents() override {
    if (!videoUp_) return;
    if (SaverRunning()) PumpSaver();
    SDL_Event event;
    while (SDL_PollEvent(&event) == 1) Handle(event);
  }

  void WaitEvents() override {
    if (!videoUp_) return;
    bool reported = false;
    SDL_Event event;
    while (!reported) {
      // The foreign window's news comes on a connection of the saver's, which SDL does not
      // wait on.
      if (SaverInForeignWindow()) {
        reported = PumpSaver();
        if (!reported && SDL_WaitEventTimeout(&event, kSaverWaitMs) == 1) reported = Handle(event);
        continue;
      }
      if (SDL_WaitEvent(&event) != 1) return;
      reported = Handle(event);
    }
    PumpEvents();
  }

  void Present(const std::uint8_t* pixels, int width, int height, int pitch) override {
    if (renderer_ == nullptr) return;
    if (width != modeWidth_ || height != modeHeight_) {
      modeWidth_ = width;
      modeHeight_ = height;
    }
    if (!MakeTexture()) return;

    void* target = nullptr;
    int targetPitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &target, &targetPitch) != 0) return;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * kBytesPerPixel;
    auto* out = static_cast<std::uint8_t*>(target);
    for (int row = 0; row < height; ++row) {
      std::memcpy(out + static_cast<std::ptrdiff_t>(row) * targetPitch,
                  pixels + static_cast<std::ptrdiff_t>(row) * pitch, rowBytes);
    }
    SDL_UnlockTexture(texture_);
    // The scaling the renderer cannot do as the rule says, and F12's pictures, read the frame
    // from the layer's front buffer (ShownFrame) when they need it.
    scaledStale_ = true;
    hasFrame_ = true;

    // The flip returns once the pace says the next frame is due; until then the screen
    // shows this one at each refresh.
    bool changed = true;
    while (!PaceRefresh(pace_, ShowAtNextRefresh(changed), refreshPeriodNs_)) changed = false;
  }

  // SDL's own box first; where it cannot show (on X11 it needs the server's core fonts,
  // which many machines lack), the back end's own.
  void ShowMessageBox(const char* text, const char* caption, MessageBoxKind kind,
                      bool hasOwner) override {
    // Nobody can answer a box behind the framework's grab of the input: the line the layer
    // wrote on standard error is all a saver says.
    if (SaverRunning()) return;
    SDL_Window* parent = hasOwner ? window_ : nullptr;
    if (StartVideo() && SDL_ShowSimpleMessageBox(BoxFlags(kind), caption, text, parent) == 0) {
      return;
    }
    if (videoUp_) ShowBoxWindow(text, caption, parent, window_);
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

 private:
  bool StartVideo() {
    if (videoTried_) return videoUp_;
    videoTried_ = true;
    // Signals keep their usual meaning; the screen saver is the layer's to allow or not;
    // closing the window is a request the program answers, not an end of the event loop.
    // A saver ends on the framework's SIGTERM or SIGINT, which SDL turns into its quit event.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, SaverRunning() ? "0" : "1");
    if (SaverInForeignWindow()) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    videoUp_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (videoUp_ && IsStandIn(SDL_GetCurrentVideoDriver()) &&
        SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
      // SDL falls back to a driver without a screen when it finds none; a person would see
      // nothing, so that counts as no display unless it was asked for by name.
      ReportNoDisplay(NoDisplayReason());
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      videoUp_ = false;
    } else if (!videoUp_) {
      ReportNoDisplay(NoDisplayReason());
    }
    return videoUp_;
  }

  struct Size {
    int width = 0;
    int height = 0;
    bool operator!=(const Size& other) const {
      return width != other.width || height != other.height;
    }
  };

  // Where a window for a mode goes: the kit's rule over the work area of the first display
  // (the desktop less its panels, where the system says so).
  Rect WindowedPlace(int modeWidth, int modeHeight) {
    SDL_Rect work{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &work) != 0 || work.w <= 0 || work.h <= 0) {
      SDL_GetDisplayBounds(0, &work);
    }
    placedFor_ = Size{modeWidth, modeHeight};
    return WindowPlacement(Rect{work.x, work.y, work.w, work.h}, modeWidth, modeHeight);
  }

  // Sizes and centres the window for the current mode, as it is first made.
  void PlaceWindow() {
    const Rect place = WindowedPlace(modeWidth_ > 0 ? modeWidth_ : kFirstModeWidth,
                                     modeHeight_ > 0 ? modeHeight_ : kFirstModeHeight);
    windowedPlace_ = SDL_Rect{place.x, place.y, place.width, place.height};
    SDL_SetWindowSize(window_, place.width, place.height);
    SDL_SetWindowPosition(window_, place.x, place.y);
  }

  // The whole screen while the program asks for it and the person has not asked for a
  // window; else an ordinary resizable window, where it was last. The window takes the
  // display's size and place itself, for a desktop without a window manager to do it.
  void ShowOnScreenOrWindow() {
    if (programFullscreen_ && !windowed_) {
      if (shownAsWindow_) {
        SDL_GetWindowPosition(window_, &windowedPlace_.x, &windowedPlace_.y);
        SDL_GetWindowSize(window_, &windowedPlace_.w, &windowedPlace_.h);
        SDL_Rect bounds{0, 0, 0, 0};
        SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &bounds);
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, bounds.x, bounds.y);
        SDL_SetWindowSize(window_, bounds.w, bounds.h);
        shownAsWindow_ = false;
      }
      SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
      return;
    }
    SDL_SetWindowFullscreen(window_, 0);
    if (!windowed_ || shownAsWindow_) return;
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowResizable(window_, SDL_TRUE);
    if (windowedPlace_.w > 0) {
      SDL_SetWindowSize(window_, windowedPlace_.w, windowedPlace_.h);
      SDL_SetWindowPosition(window_, windowedPlace_.x, windowedPlace_.y);
    } else {
      PlaceWindow();
    }
    shownAsWindow_ = true;
  }

  // Alt+Enter and F11: between the window and the whole screen. The program hears nothing
  // of it: its flip chain, its frame count and the pace go on as they were.
  void SwitchScreen() {
    windowed_ = !windowed_;
    ShowOnScreenOrWindow();
    DropWindowEvents();
    Redraw();
  }

  // F12: the frame shown last, as composed and as shown, handed to the saver's thread.
  void SavePicture() {
    ShotRequest request;
    ScaleSource shown;
    if (hasFrame_ && ShownSource(shown)) {
      request.frame.resize(static_cast<std::size_t>(shown.width) * shown.height);
      for (int row = 0; row < shown.height; ++row) {
        std::memcpy(request.frame.data() + static_cast<std::size_t>(row) * shown.width,
                    shown.pixels + static_cast<std::ptrdiff_t>(row) * shown.pitch,
                    static_cast<std::size_t>(shown.width) * kBytesPerPixel);
      }
      request.width = shown.width;
      request.height = shown.height;
    }
    SDL_GetRendererOutputSize(renderer_, &request.outputWidth, &request.outputHeight);
    request.presentation = presentation_;
    const std::time_t now = std::time(nullptr);
    localtime_r(&now, &request.when);
    saver_.Save(std::move(request));
  }

  void RunPlatformKey(PlatformKey key) {
    if (renderer_ == nullptr) return;
    if (key == PlatformKey::kSwitchScreen) SwitchScreen();
    if (key == PlatformKey::kSavePicture) SavePicture();
  }

  // Vsync where the renderer has it.
  bool MakeRenderer() {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    return renderer_ != nullptr;
  }

  // SDL reads a foreign window's size once, when it wraps it: a new size is a new wrap.
  void WrapForeignWindowAgain() {
    if (scaled_ != nullptr) SDL_DestroyTexture(scaled_);
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    scaled_ = nullptr;
    texture_ = nullptr;
    renderer_ = nullptr;
    textureWidth_ = textureHeight_ = scaledWidth_ = scaledHeight_ = 0;
    window_ = SaverWrapWindow();
    if (window_ == nullptr || !MakeRenderer()) return;
    if (modeWidth_ > 0) MakeTexture();
    Redraw();
  }

  // The saver's own news: the program active from the start and whatever the person does,
  // and the foreign window's size and end. True when it reported input.
  bool PumpSaver() {
    bool reported = false;
    if (!saverActivated_ && window_ != nullptr) {
      saverActivated_ = true;
      QueueInput(InputEvent{InputKind::Activated});
      reported = true;
    }
    switch (SaverPollWindow()) {
      case SaverWindowNews::kResized:
        WrapForeignWindowAgain();
        break;
      case SaverWindowNews::kGone:
        // Nothing is drawn into a window that is not there any more.
        if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
        texture_ = scaled_ = nullptr;
        QueueInput(InputEvent{InputKind::CloseRequest});
        reported = true;
        break;
      case SaverWindowNews::kNone:
        break;
    }
    return reported;
  }

  bool MakeTexture() {
    if (texture_ != nullptr && textureWidth_ == modeWidth_ && textureHeight_ == modeHeight_) {
      return true;
    }
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 modeWidth_, modeHeight_);
    textureWidth_ = texture_ != nullptr ? modeWidth_ : 0;
    textureHeight_ = texture_ != nullptr ? modeHeight_ : 0;
    hasFrame_ = false;
    if (texture_ == nullptr) return false;
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    return true;
  }

  // Some systems hide and show a window again while they make it full screen, as the back
  // end asked: noise of its own making, which the program is not told, and the redraw that
  // follows paints the window anyway.
  void DropWindowEvents() {
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_WINDOWEVENT);
  }

  void UpdateRefreshPeriod() {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window_);
    const bool known =
        display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0;
    refreshPeriodNs_ = known ? kNsPerSecond / mode.refresh_rate : 0;
    // Another screen, or another mode of it: its pace is found afresh.
    pace_ = PaceState{};
    clock_ = RefreshClock{};
  }

  // Shows the picture from the screen's next refresh on and returns when that refresh came.
  // Where vsync holds presents, the present itself waits for it; where presents come back at
  // once, the kit's refresh clock keeps the screen's refreshes, and only a changed picture is
  // presented again.
  std::int64_t ShowAtNextRefresh(bool frameChanged) {
    const std::int64_t period =
        refreshPeriodNs_ > 0 ? refreshPeriodNs_ : kNsPerSecond / kDefaultRefreshHz;
    if (!clock_.on) {
      Redraw();
      const std::int64_t now = NowNs();
      ClockIfUnheld(clock_, pace_, now, period);
      return now;
    }
    const std::int64_t refresh = NextClockedRefresh(clock_, NowNs(), period);
    std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::nanoseconds(refresh))));
    if (frameChanged) Redraw();
    return refresh;
  }

  // Draws the latest frame (or black) where the presentation puts it on the current output
  // size, and presents. A whole number of pixels a frame pixel, sampled sharp, is what any
  // renderer's nearest-pixel scaling gives, so the renderer scales the frame; every other
  // picture is the kit's scale step's, shown pixel for pixel.
  void Redraw() {
    if (renderer_ == nullptr) return;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, SDL_ALPHA_OPAQUE);
    SDL_RenderClear(renderer_);
    int outWidth = 0;
    int outHeight = 0;
    const bool sized = SDL_GetRendererOutputSize(renderer_, &outWidth, &outHeight) == 0;
    Rect dest;
    if (hasFrame_ && sized) {
      dest = PresentRect(outWidth, outHeight, textureWidth_, textureHeight_, presentation_.scale);
      const SDL_Rect target{dest.x, dest.y, dest.width, dest.height};
      if (presentation_.sampling == Sampling::kSharp &&
          IsWholeScale(dest, textureWidth_, textureHeight_)) {
        SDL_RenderCopy(renderer_, texture_, nullptr, &target);
      } else if (ScaleFrame(dest.width, dest.height)) {
        SDL_RenderCopy(renderer_, scaled_, nullptr, &target);
      }
    }
    if (sized) ShowNotice(outWidth, outHeight, dest);
    SDL_RenderPresent(renderer_);
  }

  // F12's notice over the output, never in the frame: from the redraw after its save ended.
  void ShowNotice(int outWidth, int outHeight, const Rect& picture) {
    ShotOutcome outcome;
    if (saver_.TakeOutcome(outcome)) notice_.Show(ShotNoticeText(outcome), SDL_GetTicks64());
    notice_.Draw(renderer_, outWidth, outHeight, picture, SDL_GetTicks64());
  }

  // The frame presented last, as the layer holds it; false where there is none of the
  // texture's size.
  bool ShownSource(ScaleSource& source) const {
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
    if (!ShownFrame(pixels, width, height, pitch) || width != textureWidth_ ||
        height != textureHeight_) {
      return false;
    }
    source = ScaleSource{pixels, width, height, pitch};
    return true;
  }

  // The frame scaled by the kit's step into a texture of the picture's own size, made
  // again only for a new frame or a new size.
  bool ScaleFrame(int width, int height) {
    if (scaled_ == nullptr || scaledWidth_ != width || scaledHeight_ != height) {
      if (scaled_ != nullptr) SDL_DestroyTexture(scaled_);
      scaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                  width, height);
      scaledWidth_ = scaled_ != nullptr ? width : 0;
      scaledHeight_ = scaled_ != nullptr ? height : 0;
      scaledStale_ = true;
      if (scaled_ == nullptr) return false;
    }
    if (!scaledStale_) return true;
    void* target = nullptr;
    int targetPitch = 0;
    ScaleSource source;
    if (!ShownSource(source)) return false;
    if (SDL_LockTexture(scaled_, nullptr, &target, &targetPitch) != 0) return false;
    const ScaleOutput output{static_cast<std::uint8_t*>(target), width, height, targetPitch};
    const bool scaled =
        ScaleToRect(source, output, Rect{0, 0, width, height}, presentation_.sampling, scratch_);
    SDL_UnlockTexture(scaled_);
    scaledStale_ = !scaled;
    return scaled;
  }

  // Does what one of SDL's events means: its input to the layer, and the back end's own
  // part. True when it reported input.
  bool Handle(const SDL_Event& event) {
    SDL_Event next;
    const bool hasNext =
        SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1;
    SdlMeaning meaning = MeaningOf(event, hasNext ? &next : nullptr);
    if (SaverRunning()) {
      if (meaning.takesNext) SDL_PeepEvents(&next, 1, SDL_GETEVENT, next.type, next.type);
      meaning.takesNext = false;
      meaning.platformKey = PlatformKey::kNone;
      meaning.reports = meaning.reports && SaverPassesInput(meaning.input);
    }
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
      // A platform key's press is the platform's, and so are its repeats and its release,
      // even once the modifier that made it one has been let go.
      const std::size_t scancode = event.key.keysym.scancode;
      const bool known = scancode < taken_.size();
      if (meaning.platformKey != PlatformKey::kNone) {
        if (known) taken_.set(scancode);
        if (!meaning.input.repeat) RunPlatformKey(meaning.platformKey);
        return false;
      }
      if (known && taken_.test(scancode)) {
        if (event.type == SDL_KEYUP) taken_.reset(scancode);
        return false;
      }
    }
    if (meaning.takesNext) SDL_PeepEvents(&next, 1, SDL_GETEVENT, next.type, next.type);
    if (meaning.redraws) Redraw();
    if (meaning.changesDisplay) UpdateRefreshPeriod();
    if (meaning.reports) QueueInput(meaning.input);
    return meaning.reports;
  }

  bool videoTried_ = false;           // SDL's video start-up has been attempted
  bool videoUp_ = false;              // SDL's video subsystem is running (there is a display)
  SDL_Window* window_ = nullptr;      // the program's window, once opened
  SDL_Renderer* renderer_ = nullptr;  // draws into the window, vsync requested
  SDL_Texture* texture_ = nullptr;    // the display mode's picture, streamed from each present
  int modeWidth_ = 0;                 // display mode accepted by SetMode; 0 before
  int modeHeight_ = 0;
  int textureWidth_ = 0;  // size texture_ was made at
  int textureHeight_ = 0;
  bool hasFrame_ = false;          // texture_ holds a presented frame worth redrawing
  SDL_Texture* scaled_ = nullptr;  // the shown frame by the kit's scale step, where the
                                   // renderer's is not
  int scaledWidth_ = 0;            // size scaled_ was made at: the picture's on the output
  int scaledHeight_ = 0;
  bool scaledStale_ = true;               // scaled_ does not show the frame presented last yet
  ScaleScratch scratch_;                  // the scale step's working rows, kept between frames
  Presentation presentation_;             // the scaling and sampling asked for (--scale, --smooth)
  bool windowed_ = false;                 // shown in a window (--window, switched by the keys)
  bool programFullscreen_ = true;         // the program holds the exclusive mode (as at the start)
  bool shownAsWindow_ = false;            // the window is an ordinary one now, not the whole screen
  Size placedFor_;                        // the mode the window was last sized for; 0 x 0 for none
  SDL_Rect windowedPlace_{0, 0, 0, 0};    // where the window was as one last; 0 x 0 before
  std::bitset<SDL_NUM_SCANCODES> taken_;  // keys whose press the platform took, until released
  ShotSaver saver_;                       // F12's pictures, written by a thread of their own
  SdlNotice notice_;                      // how the last of them went, over the output a moment
  std::int64_t refreshPeriodNs_ = 0;      // as the window's display reports it; 0 where it does not
  PaceState pace_;                        // when the program's next frame is due
  RefreshClock clock_;           // the screen's refreshes, where presents do not wait for them
  bool saverActivated_ = false;  // a saver's program has been told it is active
};

}  // namespace

Backend& TheBackend() {
  static SdlBackend backend;
  return backend;
}

}  // namespace plat
