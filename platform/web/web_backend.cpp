// The back end for a web page: the display mode's picture on a canvas of the page,
// the page's keys and focus turned into the layer's input, message boxes as a dialog of the
// page. The page keeps the canvas, the input queue and the dialog (page.html); this file
// asks it through the small set of calls below.
//
// The page's one thread belongs to the browser, so the three calls that block elsewhere
// (WaitEvents, Present, ShowMessageBox) suspend the program instead, through emscripten's
// Asyncify (the EM_ASYNC_JS calls below), and let the browser run until the page resumes
// them.
#include <emscripten.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

#include "platform/backend.h"
#include "platform/kit/pace.h"
#include "platform/kit/present.h"
#include "platform/kit/scale.h"
#include "platform/web/keymap.h"
#include "platform/web/page_kinds.h"

namespace {

// Room for a KeyboardEvent's `code` or `key`; longer names are cut, and no name the
// key map knows is that long.
constexpr int kKeyNameBytes = 32;

}  // namespace

// ---- Calls into the page (Module.ffxPage is the page's side of this instance) ----

// clang-format off
EM_JS(int, ffx_page_output_width, (), { return Module.ffxPage.outputWidth(); });
EM_JS(int, ffx_page_output_height, (), { return Module.ffxPage.outputHeight(); });
// The scaling the person chose (the page's address or its bar): 0 integer, 1 aspect, 2
// stretch; and 1 for smooth sampling.
EM_JS(int, ffx_page_scale, (), { return Module.ffxPage.scale(); });
EM_JS(int, ffx_page_smooth, (), { return Module.ffxPage.smooth() ? 1 : 0; });
EM_JS(int, ffx_page_input_pending, (), { return Module.ffxPage.inputPending() ? 1 : 0; });
EM_JS(int, ffx_page_take_input, (int* repeat, char* code, char* key, int nameBytes), {
  const input = Module.ffxPage.takeInput();
  if (input === undefined) return 0;
  HEAP32[repeat >> 2] = input.repeat ? 1 : 0;
  stringToUTF8(input.code || "", code, nameBytes);
  stringToUTF8(input.key || "", key, nameBytes);
  return input.kind;
});
EM_ASYNC_JS(void, ffx_page_wait_input, (), { await Module.ffxPage.waitInput(); });
// The frame as composed (RGBA) and the picture shown of it, at (x, y) of the output; 0 for
// both while there is no frame.
EM_JS(void, ffx_page_draw, (const std::uint8_t* frame, int frameWidth, int frameHeight,
                            const std::uint8_t* shown, int x, int y, int width, int height,
                            int presented), {
  Module.ffxPage.draw(frame, frameWidth, frameHeight, shown, x, y, width, height, presented !== 0);
});
// Waits for the browser's next animation frame and returns its time, in milliseconds; -1
// when the page is hidden.
EM_ASYNC_JS(double, ffx_page_next_frame, (), { return await Module.ffxPage.nextFrame(); });
EM_ASYNC_JS(void, ffx_page_message_box, (const char* text, const char* caption, int kind), {
  await Module.ffxPage.messageBox(UTF8ToString(text), UTF8ToString(caption), kind);
});
EM_JS(double, ffx_page_milliseconds, (), { return performance.now(); });
EM_JS(int, ffx_page_hidden, (), { return document.hidden ? 1 : 0; });
EM_JS(void, ffx_page_show_pointer, (int visible), { Module.ffxPage.showPointer(visible !== 0); });
EM_JS(void, ffx_page_keep_screen_on, (int on), { Module.ffxPage.keepScreenOn(on !== 0); });
// clang-format on

namespace plat {
namespace {

constexpr int kMaxModeSide = 16384;  // the largest canvas side browsers promise
constexpr std::uint32_t kOpaque = 0xFF000000u;
constexpr double kNsPerMillisecond = 1e6;
// The refreshes the clock keeps where the animation frames are no screen's: the mode's.
constexpr std::int64_t kClockPeriodNs = kNsPerSecond / kModeRefreshHz;

class WebBackend final : public Backend {
 public:
  void DesktopSize(int& width, int& height) override;
  bool OpenWindow(int width, int height) override;
  void SetFullscreen(bool on) override;
  bool SetMode(int width, int height) override;
  void PumpEvents() override;
  void WaitEvents() override;
  void Present(const std::uint8_t* pixels, int width, int height, int pitch) override;
  void ShowMessageBox(const char* text, const char* caption, MessageBoxKind kind,
                      bool hasOwner) override;
  std::uint32_t Milliseconds() override;
  void ShowPointer(bool visible) override;
  void InhibitScreenSaver(bool inhibit) override;

 private:
  bool MakePicture(int width, int height);
  void Redraw(bool presented);
  // Hands one input of the page to the layer; true if it queued any.
  bool Translate(int kind, bool repeat, const char* code, const char* key);
  // Translates every input the page holds; true if any of it was queued.
  bool TranslatePending();

  bool windowOpen_ = false;  // the program's window exists (the canvas is its picture)
  std::unique_ptr<std::uint32_t[]> picture_;  // the last frame as the canvas takes it (RGBA)
  int pictureWidth_ = 0;                      // size picture_ was made at
  int pictureHeight_ = 0;
  bool hasFrame_ = false;                   // picture_ holds a presented frame worth redrawing
  std::unique_ptr<std::uint32_t[]> shown_;  // the scale step's picture of it, as shown
  std::size_t shownRoom_ = 0;               // pixels shown_ holds, made again only to grow
  ScaleScratch scratch_;                    // the scale step's working rows, kept between frames

  // Waits for the next refresh, as the page's animation frames or the clock give it; its
  // time, or -1 when the page is hidden.
  std::int64_t NextRefresh();

  PaceState pace_;  // when the program's next frame is due; the page cannot tell the refresh rate
  RefreshClock clock_;  // the refreshes, where the animation frames are no screen's
};

void WebBackend::DesktopSize(int& width, int& height) {
  width = ffx_page_output_width();
  height = ffx_page_output_height();
}

bool WebBackend::OpenWindow(int /*width*/, int /*height*/) {
  windowOpen_ = true;
  Redraw(false);
  return true;
}

// The canvas already fills the page; taking the whole screen needs a person's gesture,
// which the program has no way to ask for.
void WebBackend::SetFullscreen(bool /*on*/) { Redraw(false); }

bool WebBackend::SetMode(int width, int height) {
  if (width > kMaxModeSide || height > kMaxModeSide || !MakePicture(width, height)) return false;
  hasFrame_ = false;  // a new mode starts black, until its first frame
  Redraw(false);
  return true;
}

bool WebBackend::MakePicture(int width, int height) {
  if (picture_ != nullptr && pictureWidth_ == width && pictureHeight_ == height) return true;
  hasFrame_ = false;
  picture_.reset(new (std::nothrow) std::uint32_t[static_cast<std::size_t>(width) * height]);
  pictureWidth_ = picture_ != nullptr ? width : 0;
  pictureHeight_ = picture_ != nullptr ? height : 0;
  return picture_ != nullptr;
}

// Draws the latest frame as the kit's rule shows it on the page's output now, pixel for
// pixel: the scale step writes the picture's rectangle, which the page puts on the output
// as it is. The frame is in the canvas's byte order already, and the step mixes each byte on
// its own, so its picture is too. With no frame, the page shows black.
void WebBackend::Redraw(bool presented) {
  if (!windowOpen_) return;
  const int scaleCode = ffx_page_scale();
  const Presentation presentation{scaleCode == 2   ? ScaleMode::kStretch
                                  : scaleCode == 1 ? ScaleMode::kAspect
                                                   : ScaleMode::kInteger,
                                  ffx_page_smooth() != 0 ? Sampling::kSmooth : Sampling::kSharp};
  const Rect dest = hasFrame_ ? PresentRect(ffx_page_output_width(), ffx_page_output_height(),
                                            pictureWidth_, pictureHeight_, presentation.scale)
                              : Rect{};
  const std::size_t pixels = static_cast<std::size_t>(dest.width) * dest.height;
  if (pixels > shownRoom_) {
    shown_.reset(new (std::nothrow) std::uint32_t[pixels]);
    shownRoom_ = shown_ != nullptr ? pixels : 0;
  }
  if (pixels == 0 || pixels > shownRoom_ || dest.width > kScaleMaxOutputWidth) {
    ffx_page_draw(nullptr, 0, 0, nullptr, 0, 0, 0, 0, presented ? 1 : 0);
    return;
  }
  const ScaleSource source{reinterpret_cast<const std::uint8_t*>(picture_.get()), pictureWidth_,
                           pictureHeight_, pictureWidth_ * 4};
  const ScaleOutput output{reinterpret_cast<std::uint8_t*>(shown_.get()), dest.width, dest.height,
                           dest.width * 4};
  ScaleToRect(source, output, Rect{0, 0, dest.width, dest.height}, presentation.sampling, scratch_);
  ffx_page_draw(reinterpret_cast<const std::uint8_t*>(picture_.get()), pictureWidth_,
                pictureHeight_, reinterpret_cast<const std::uint8_t*>(shown_.get()), dest.x, dest.y,
                dest.width, dest.height, presented ? 1 : 0);
}

void WebBackend::Present(const std::uint8_t* pixels, int width, int height, int pitch) {
  if (!windowOpen_ || !MakePicture(width, height)) return;

  // 0x00RRGGBB in memory is B, G, R, 0; the canvas takes R, G, B, A. The loop holds nothing
  // but the arithmetic, so that the build for WebAssembly's vectors runs it four pixels an
  // instruction.
  std::uint32_t* out = picture_.get();
  for (int row = 0; row < height; ++row) {
    const auto* in =
        reinterpret_cast<const std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(row) * pitch);
    for (int column = 0; column < width; ++column) {
      const std::uint32_t pixel = in[column];
      *out++ = kOpaque | (pixel & 0x0000FF00u) | ((pixel & 0xFFu) << 16) | ((pixel >> 16) & 0xFFu);
    }
  }
  hasFrame_ = true;
  Redraw(true);
  // The flip returns once the pace says the next frame is due; until then the canvas keeps
  // this one through the browser's animation frames, each a refresh of the screen (or, where
  // they are no screen's refreshes, through those the clock keeps). A page that hides ends
  // the wait: it shows no frames until it is back.
  for (;;) {
    const std::int64_t refreshNs = NextRefresh();
    if (refreshNs < 0) break;
    if (PaceRefresh(pace_, refreshNs, clock_.on ? kClockPeriodNs : 0)) break;
    ClockIfNoScreen(clock_, pace_, refreshNs);
  }
}

std::int64_t WebBackend::NextRefresh() {
  if (!clock_.on) {
    const double frameMs = ffx_page_next_frame();
    return frameMs < 0 ? -1 : static_cast<std::int64_t>(frameMs * kNsPerMillisecond);
  }
  // Slept to by the clock; the browser shows what is drawn then as soon as it can, and an
  // animation frame waited for besides would come late now and then.
  const double nowMs = ffx_page_milliseconds();
  const std::int64_t refreshNs = NextClockedRefresh(
      clock_, static_cast<std::int64_t>(nowMs * kNsPerMillisecond), kClockPeriodNs);
  const double waitMs = static_cast<double>(refreshNs) / kNsPerMillisecond - nowMs;
  if (waitMs > 0) emscripten_sleep(static_cast<unsigned>(std::ceil(waitMs)));
  return ffx_page_hidden() != 0 ? -1 : refreshNs;
}

bool WebBackend::Translate(int kind, bool repeat, const char* code, const char* key) {
  InputEvent input{};
  switch (kind) {
    case kPageKeyDown:
      input.kind = InputKind::KeyDown;
      input.key = VirtualKeyOfWebKey(code, key);
      input.repeat = repeat;
      input.text = CharOfWebKey(key);
      if (input.key == 0) return false;
      break;
    case kPageKeyUp:
      input.kind = InputKind::KeyUp;
      input.key = VirtualKeyOfWebKey(code, key);
      if (input.key == 0) return false;
      break;
    case kPageActive:
      input.kind = InputKind::Activated;
      break;
    case kPageInactive:
      input.kind = InputKind::Deactivated;
      break;
    case kPagePointer:
      input.kind = InputKind::PointerOver;
      break;
    case kPageResized:
      // The canvas was cleared by its new size, or the picture moves to another place: it
      // must be there while the program draws no frames.
      Redraw(false);
      return false;
    default:
      return false;
  }
  QueueInput(input);
  return true;
}

bool WebBackend::TranslatePending() {
  bool queued = false;
  int repeat = 0;
  char code[kKeyNameBytes];
  char key[kKeyNameBytes];
  for (;;) {
    const int kind = ffx_page_take_input(&repeat, code, key, kKeyNameBytes);
    if (kind == kPageNone) return queued;
    if (Translate(kind, repeat != 0, code, key)) queued = true;
  }
}

void WebBackend::PumpEvents() { TranslatePending(); }

void WebBackend::WaitEvents() {
  while (!TranslatePending()) {
    // Nothing for the layer yet: give the browser the thread until the page has input.
    if (ffx_page_input_pending() == 0) ffx_page_wait_input();
  }
}

void WebBackend::ShowMessageBox(const char* text, const char* caption, MessageBoxKind kind,
                                bool /*hasOwner*/) {
  ffx_page_message_box(text, caption, static_cast<int>(kind));
}

std::uint32_t WebBackend::Milliseconds() {
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ffx_page_milliseconds()));
}

void WebBackend::ShowPointer(bool visible) { ffx_page_show_pointer(visible ? 1 : 0); }

void WebBackend::InhibitScreenSaver(bool inhibit) { ffx_page_keep_screen_on(inhibit ? 1 : 0); }

}  // namespace

Backend& TheBackend() {
  static WebBackend backend;
  return backend;
}

}  // namespace plat
