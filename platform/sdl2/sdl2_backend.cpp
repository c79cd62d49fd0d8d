// The back end for a real screen: one SDL2 window in full-screen-desktop mode, the
// display mode shown scaled on it, SDL's events reported to the layer as they come.
#include <SDL.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "platform/backend.h"
#include "platform/kit/fit.h"
#include "platform/kit/pace.h"
#include "platform/sdl2/box_window.h"
#include "platform/sdl2/translate.h"

namespace plat {
namespace {

constexpr char kWindowTitle[] = "ffxdemo";
constexpr int kBytesPerPixel = 4;    // presented frames are 32-bit 0x00RRGGBB
constexpr int kMaxModeSide = 16384;  // refuse larger modes even if a texture could hold them
// Where the display does not say its rate, presents that come back sooner than half a
// refresh at this rate are taken as not held by the screen.
constexpr int kDefaultRefreshHz = 60;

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
    SDL_Rect bounds{0, 0, width, height};
    SDL_GetDisplayBounds(0, &bounds);
    window_ = SDL_CreateWindow(kWindowTitle, bounds.x, bounds.y, width, height,
                               SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_ALLOW_HIGHDPI |
                                   SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
    if (window_ == nullptr) return false;
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) {
      SDL_DestroyWindow(window_);
      window_ = nullptr;
      return false;
    }
    SDL_RaiseWindow(window_);
    SDL_StartTextInput();
    UpdateRefreshPeriod();
    DropWindowEvents();
    if (modeWidth_ > 0) MakeTexture();
    Redraw();
    return true;
  }

  void SetFullscreen(bool on) override {
    if (window_ == nullptr) return;
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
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
    Redraw();
    return true;
  }

  void PumpEvents() override {
    if (!videoUp_) return;
    SDL_Event event;
    while (SDL_PollEvent(&event) == 1) Handle(event);
  }

  void WaitEvents() override {
    if (!videoUp_) return;
    bool reported = false;
    SDL_Event event;
    while (!reported) {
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
    SDL_Window* parent = hasOwner ? window_ : nullptr;
    if (StartVideo() && SDL_ShowSimpleMessageBox(BoxFlags(kind), caption, text, parent) == 0) {
      return;
    }
    if (videoUp_) ShowBoxWindow(text, caption, parent, window_);
  }

  std::uint32_t Milliseconds() override { return static_cast<std::uint32_t>(SDL_GetTicks64()); }

  void ShowPointer(bool visible) override { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

  void InhibitScreenSaver(bool inhibit) override {
    if (!StartVideo()) return;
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
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    videoUp_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (videoUp_ && IsStandIn(SDL_GetCurrentVideoDriver()) &&
        SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
      // SDL falls back to a driver without a screen when it finds none; a person would see
      // nothing, so that counts as no display unless it was asked for by name.
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      videoUp_ = false;
    }
    return videoUp_;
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

  // Draws the latest frame (or black) at the fit for the current output size and presents.
  void Redraw() {
    if (renderer_ == nullptr) return;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, SDL_ALPHA_OPAQUE);
    SDL_RenderClear(renderer_);
    int outWidth = 0;
    int outHeight = 0;
    if (hasFrame_ && SDL_GetRendererOutputSize(renderer_, &outWidth, &outHeight) == 0) {
      const FitRect fit = FitMode(outWidth, outHeight, textureWidth_, textureHeight_);
      const SDL_Rect target{fit.x, fit.y, fit.width, fit.height};
      SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    }
    SDL_RenderPresent(renderer_);
  }

  // Does what one of SDL's events means: its input to the layer, and the back end's own
  // part. True when it reported input.
  bool Handle(const SDL_Event& event) {
    SDL_Event next;
    const bool hasNext =
        SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1;
    const SdlMeaning meaning = MeaningOf(event, hasNext ? &next : nullptr);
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
  bool hasFrame_ = false;             // texture_ holds a presented frame worth redrawing
  std::int64_t refreshPeriodNs_ = 0;  // as the window's display reports it; 0 where it does not
  PaceState pace_;                    // when the program's next frame is due
  RefreshClock clock_;                // the screen's refreshes, where presents do not wait for them
};

}  // namespace

Backend& TheBackend() {
  static SdlBackend backend;
  return backend;
}

}  // namespace plat
