// Presenting: each frame streamed into a texture of the mode's size, drawn where the kit's
// presentation rule puts it on the window's output, and the program's flip held until the pace
// says the next frame is due.
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/kit/pace.h"
#include "platform/sdl2/internal.h"

namespace plat::sdl2 {
namespace {

constexpr int kMaxModeSide = 16384;  // refuse larger modes even if a texture could hold them
// Where the display does not say its rate, presents that come back sooner than half a
// refresh at this rate are taken as not held by the screen.
constexpr int kDefaultRefreshHz = 60;

struct PresentState {
  SDL_Texture* texture = nullptr;  // the display mode's picture, streamed from each present
  int modeWidth = 0;               // display mode accepted by SetMode; 0 before
  int modeHeight = 0;
  int textureWidth = 0;  // size `texture` was made at
  int textureHeight = 0;
  bool hasFrame = false;          // `texture` holds a presented frame worth redrawing
  SDL_Texture* scaled = nullptr;  // the shown frame by the kit's scale step, where the
                                  // renderer's is not
  int scaledWidth = 0;            // size `scaled` was made at: the picture's on the output
  int scaledHeight = 0;
  bool scaledStale = true;           // `scaled` does not show the frame presented last yet
  ScaleScratch scratch;              // the scale step's working rows, kept between frames
  Presentation presentation;         // the scaling and sampling asked for (--scale, --smooth)
  std::int64_t refreshPeriodNs = 0;  // as the window's display reports it; 0 where it does not
  PaceState pace;                    // when the program's next frame is due
  RefreshClock clock;                // the screen's refreshes, where presents do not wait for them
};

PresentState state;

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool MakeTexture() {
  if (state.texture != nullptr && state.textureWidth == state.modeWidth &&
      state.textureHeight == state.modeHeight) {
    return true;
  }
  if (state.texture != nullptr) SDL_DestroyTexture(state.texture);
  state.texture = SDL_CreateTexture(TheRenderer(), SDL_PIXELFORMAT_RGB888,
                                    SDL_TEXTUREACCESS_STREAMING, state.modeWidth, state.modeHeight);
  state.textureWidth = state.texture != nullptr ? state.modeWidth : 0;
  state.textureHeight = state.texture != nullptr ? state.modeHeight : 0;
  state.hasFrame = false;
  if (state.texture == nullptr) return false;
  SDL_SetTextureScaleMode(state.texture, SDL_ScaleModeNearest);
  return true;
}

// The frame scaled by the kit's step into a texture of the picture's own size, made again only
// for a new frame or a new size.
bool ScaleFrame(int width, int height) {
  if (state.scaled == nullptr || state.scaledWidth != width || state.scaledHeight != height) {
    if (state.scaled != nullptr) SDL_DestroyTexture(state.scaled);
    state.scaled = SDL_CreateTexture(TheRenderer(), SDL_PIXELFORMAT_RGB888,
                                     SDL_TEXTUREACCESS_STREAMING, width, height);
    state.scaledWidth = state.scaled != nullptr ? width : 0;
    state.scaledHeight = state.scaled != nullptr ? height : 0;
    state.scaledStale = true;
    if (state.scaled == nullptr) return false;
  }
  if (!state.scaledStale) return true;
  void* target = nullptr;
  int targetPitch = 0;
  ScaleSource source;
  if (!PresentShownSource(source)) return false;
  if (SDL_LockTexture(state.scaled, nullptr, &target, &targetPitch) != 0) return false;
  const ScaleOutput output{static_cast<std::uint8_t*>(target), width, height, targetPitch};
  const bool scaled = ScaleToRect(source, output, Rect{0, 0, width, height},
                                  state.presentation.sampling, state.scratch);
  SDL_UnlockTexture(state.scaled);
  state.scaledStale = !scaled;
  return scaled;
}

// Shows the picture from the screen's next refresh on and returns when that refresh came.
// Where vsync holds presents, the present itself waits for it; where presents come back at
// once, the kit's refresh clock keeps the screen's refreshes, and only a changed picture is
// presented again.
std::int64_t ShowAtNextRefresh(bool frameChanged) {
  const std::int64_t period =
      state.refreshPeriodNs > 0 ? state.refreshPeriodNs : kNsPerSecond / kDefaultRefreshHz;
  if (!state.clock.on) {
    Redraw();
    const std::int64_t now = NowNs();
    ClockIfUnheld(state.clock, state.pace, now, period);
    return now;
  }
  const std::int64_t refresh = NextClockedRefresh(state.clock, NowNs(), period);
  std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::nanoseconds(refresh))));
  if (frameChanged) Redraw();
  return refresh;
}

}  // namespace

void PresentConfigure(const Presentation& presentation) { state.presentation = presentation; }

const Presentation& ThePresentation() { return state.presentation; }

bool PresentSetMode(int width, int height) {
  if (width > kMaxModeSide || height > kMaxModeSide) return false;
  SDL_Renderer* renderer = TheRenderer();
  if (renderer != nullptr) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0 &&
        ((info.max_texture_width > 0 && width > info.max_texture_width) ||
         (info.max_texture_height > 0 && height > info.max_texture_height))) {
      return false;
    }
  }
  state.modeWidth = width;
  state.modeHeight = height;
  state.hasFrame = false;
  return renderer == nullptr || MakeTexture();
}

void PresentStart() {
  PresentNewDisplay();
  if (state.modeWidth > 0) MakeTexture();
}

void PresentRelease(bool destroy) {
  if (destroy && state.scaled != nullptr) SDL_DestroyTexture(state.scaled);
  if (destroy && state.texture != nullptr) SDL_DestroyTexture(state.texture);
  state.scaled = nullptr;
  state.texture = nullptr;
  state.textureWidth = state.textureHeight = state.scaledWidth = state.scaledHeight = 0;
  state.hasFrame = false;
}

void PresentFrame(const std::uint8_t* pixels, int width, int height, int pitch) {
  if (TheRenderer() == nullptr) return;
  state.modeWidth = width;
  state.modeHeight = height;
  if (!MakeTexture()) return;

  void* target = nullptr;
  int targetPitch = 0;
  if (SDL_LockTexture(state.texture, nullptr, &target, &targetPitch) != 0) return;
  const std::size_t rowBytes = static_cast<std::size_t>(width) * kBytesPerPixel;
  auto* out = static_cast<std::uint8_t*>(target);
  for (int row = 0; row < height; ++row) {
    std::memcpy(out + static_cast<std::ptrdiff_t>(row) * targetPitch,
                pixels + static_cast<std::ptrdiff_t>(row) * pitch, rowBytes);
  }
  SDL_UnlockTexture(state.texture);
  // The scaling the renderer cannot do as the rule says, and F12's pictures, read the frame
  // from the layer's front buffer (ShownFrame) when they need it.
  state.scaledStale = true;
  state.hasFrame = true;

  // The flip returns once the pace says the next frame is due; until then the screen shows
  // this one at each refresh.
  bool changed = true;
  while (!PaceRefresh(state.pace, ShowAtNextRefresh(changed), state.refreshPeriodNs)) {
    changed = false;
  }
}

// A whole number of pixels a frame pixel, sampled sharp, is what any renderer's nearest-pixel
// scaling gives, so the renderer scales the frame; every other picture is the kit's scale
// step's, shown pixel for pixel. While the window is switching only black is drawn: the output's
// size is not the one the system will show.
void Redraw() {
  SDL_Renderer* renderer = TheRenderer();
  if (renderer == nullptr) return;
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
  SDL_RenderClear(renderer);
  int outWidth = 0;
  int outHeight = 0;
  const bool sized =
      !WindowSettling() && SDL_GetRendererOutputSize(renderer, &outWidth, &outHeight) == 0;
  Rect dest;
  if (state.hasFrame && sized) {
    dest = PresentRect(outWidth, outHeight, state.textureWidth, state.textureHeight,
                       state.presentation.scale);
    const SDL_Rect target{dest.x, dest.y, dest.width, dest.height};
    if (state.presentation.sampling == Sampling::kSharp &&
        IsWholeScale(dest, state.textureWidth, state.textureHeight)) {
      SDL_RenderCopy(renderer, state.texture, nullptr, &target);
    } else if (ScaleFrame(dest.width, dest.height)) {
      SDL_RenderCopy(renderer, state.scaled, nullptr, &target);
    }
  }
  if (sized) KeysDrawNotice(outWidth, outHeight, dest);
  SDL_RenderPresent(renderer);
}

void PresentNewDisplay() {
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(TheWindow());
  const bool known =
      display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0;
  state.refreshPeriodNs = known ? kNsPerSecond / mode.refresh_rate : 0;
  // Another screen, or another mode of it: its pace is found afresh.
  state.pace = PaceState{};
  state.clock = RefreshClock{};
}

bool PresentShownSource(ScaleSource& source) {
  const std::uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;
  if (!state.hasFrame || !ShownFrame(pixels, width, height, pitch) || width != state.textureWidth ||
      height != state.textureHeight) {
    return false;
  }
  source = ScaleSource{pixels, width, height, pitch};
  return true;
}

}  // namespace plat::sdl2
