// The floor of the demo's screen path: a loop of SDL2 calls alone that presents one fixed
// 320 x 240 frame the way the SDL2 back end presents every frame of the demo. The window is
// made at the desktop's size (without a window manager a full-screen request does not
// resize a smaller window, which would then show only its corner), the renderer waits for
// vertical sync, and each frame is copied row by row into a streaming texture and drawn at
// the largest whole-number scale that fits, centred on black. Where presents come back
// sooner than the display refreshes, the loop keeps to 60 frames a second by itself, as the
// back end does. Like the demo, it presents nothing while its window does not have the
// focus, and waits for events instead.
//
// Usage: ffx_bare_loop [--seconds N]
//   --seconds N  end after N seconds (default: run until Escape or the window is closed)
// On its end it prints on standard error how many frames it presented. Exit code 0 at the
// end, 1 when SDL cannot give a window, renderer or texture, 2 for a wrong command line.
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr int kFrameWidth = 320;
constexpr int kFrameHeight = 240;
constexpr int kBytesPerPixel = 4;
constexpr int kRefreshHz = 60;  // the pace kept where vsync does not hold presents back
constexpr auto kPeriod = std::chrono::nanoseconds(1000000000 / kRefreshHz);
// Presents in a row that come back within half a period before the loop paces itself.
constexpr int kQuickPresentsBeforePacing = 8;
constexpr int kWaitSliceMs = 100;  // longest wait for an event while the focus is elsewhere

using Clock = std::chrono::steady_clock;

// A fixed picture: colour ramps, so that every row and column differs.
std::vector<std::uint32_t> MakeFrame() {
  std::vector<std::uint32_t> frame(static_cast<std::size_t>(kFrameWidth) * kFrameHeight);
  for (int y = 0; y < kFrameHeight; ++y) {
    for (int x = 0; x < kFrameWidth; ++x) {
      const auto red = static_cast<std::uint32_t>(x * 255 / (kFrameWidth - 1));
      const auto green = static_cast<std::uint32_t>(y * 255 / (kFrameHeight - 1));
      frame[static_cast<std::size_t>(y) * kFrameWidth + x] = red << 16 | green << 8 | 0x40u;
    }
  }
  return frame;
}

// The frame at the largest whole-number scale that fits the output, centred; at its own size
// where the output is smaller.
SDL_Rect Target(SDL_Renderer* renderer) {
  int width = kFrameWidth;
  int height = kFrameHeight;
  SDL_GetRendererOutputSize(renderer, &width, &height);
  const int across = width / kFrameWidth;
  const int down = height / kFrameHeight;
  const int scale = across < down ? (across < 1 ? 1 : across) : (down < 1 ? 1 : down);
  return SDL_Rect{(width - kFrameWidth * scale) / 2, (height - kFrameHeight * scale) / 2,
                  kFrameWidth * scale, kFrameHeight * scale};
}

void Present(SDL_Renderer* renderer, SDL_Texture* texture,
             const std::vector<std::uint32_t>& frame) {
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
    const auto* source = reinterpret_cast<const std::uint8_t*>(frame.data());
    auto* target = static_cast<std::uint8_t*>(pixels);
    for (int y = 0; y < kFrameHeight; ++y) {
      std::memcpy(target + static_cast<std::ptrdiff_t>(y) * pitch,
                  source + static_cast<std::ptrdiff_t>(y) * kFrameWidth * kBytesPerPixel,
                  static_cast<std::size_t>(kFrameWidth) * kBytesPerPixel);
    }
    SDL_UnlockTexture(texture);
  }
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
  SDL_RenderClear(renderer);
  const SDL_Rect target = Target(renderer);
  SDL_RenderCopy(renderer, texture, nullptr, &target);
  SDL_RenderPresent(renderer);
}

// The loop's state that events change.
struct Events {
  bool running = true;    // no end asked for yet
  bool focused = true;    // the window has the focus (it takes it as it shows)
  bool regained = false;  // the focus came back since the last look
};

void Handle(const SDL_Event& event, Events& events) {
  if (event.type == SDL_QUIT ||
      (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE)) {
    events.running = false;
  } else if (event.type == SDL_WINDOWEVENT) {
    switch (event.window.event) {
      case SDL_WINDOWEVENT_CLOSE:
        events.running = false;
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        events.regained = events.regained || !events.focused;
        events.focused = true;
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        events.focused = false;
        break;
      default:
        break;
    }
  }
}

int Fail(const char* step) {
  std::fprintf(stderr, "ffx_bare_loop: %s failed: %s\n", step, SDL_GetError());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 0;  // 0: no time limit
  if (argc == 3 && std::strcmp(argv[1], "--seconds") == 0) {
    char* end = nullptr;
    seconds = std::strtod(argv[2], &end);
    if (*end != '\0' || seconds <= 0) argc = 0;
  }
  if (argc != 1 && argc != 3) {
    std::fprintf(stderr, "usage: ffx_bare_loop [--seconds N]\n");
    return 2;
  }
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return Fail("SDL_Init");
  SDL_DisplayMode desktop;
  if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) return Fail("SDL_GetDesktopDisplayMode");
  SDL_Window* window =
      SDL_CreateWindow("ffx_bare_loop", 0, 0, desktop.w, desktop.h,
                       SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
  if (window == nullptr) return Fail("SDL_CreateWindow");
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
  if (renderer == nullptr) return Fail("SDL_CreateRenderer");
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888,
                                           SDL_TEXTUREACCESS_STREAMING, kFrameWidth, kFrameHeight);
  if (texture == nullptr) return Fail("SDL_CreateTexture");
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
  SDL_RaiseWindow(window);
  SDL_ShowCursor(SDL_DISABLE);
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) == 0) {
    std::fprintf(stderr, "ffx_bare_loop: %d x %d, renderer %s\n", desktop.w, desktop.h, info.name);
  }

  const std::vector<std::uint32_t> frame = MakeFrame();
  const Clock::time_point start = Clock::now();
  const auto limit = std::chrono::duration<double>(seconds);
  Events events;
  Clock::time_point lastReturn = start;
  Clock::time_point deadline = start;
  int quickInRow = 0;
  bool pacing = false;  // presents do not wait for the display: the loop keeps the pace
  long frames = 0;
  while (events.running) {
    SDL_Event event;
    if (!events.focused) {
      if (SDL_WaitEventTimeout(&event, kWaitSliceMs) == 1) Handle(event, events);
    } else {
      while (SDL_PollEvent(&event) == 1) Handle(event, events);
      if (events.regained) {
        // Back from a pause: whether vsync holds is found out afresh.
        events.regained = false;
        quickInRow = 0;
        pacing = false;
        lastReturn = Clock::now();
      }
      Present(renderer, texture, frame);
      ++frames;
      // Vsync holds each present for a refresh; where presents come back at once instead,
      // the loop from then on waits for the next deadline of a 60 Hz grid itself.
      const Clock::time_point now = Clock::now();
      if (!pacing) {
        quickInRow = now - lastReturn < kPeriod / 2 ? quickInRow + 1 : 0;
        pacing = quickInRow >= kQuickPresentsBeforePacing;
        deadline = now;
      }
      lastReturn = now;
      if (pacing) {
        while (deadline <= now) deadline += kPeriod;
        std::this_thread::sleep_until(deadline);
      }
    }
    if (seconds > 0 && Clock::now() - start >= limit) events.running = false;
  }
  std::fprintf(stderr, "ffx_bare_loop: %ld frames presented%s\n", frames,
               pacing ? ", paced by the loop" : "");
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
