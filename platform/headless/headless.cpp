// The headless back end: no screen and no real input. Tests and the capture tool set the
// desktop, the clock and a script of input, ask for faults, and read what was shown.
#include "platform/headless/headless.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "png/pngio.h"

namespace headless {
namespace {

constexpr int kMaxModeSide = 8192;

enum class FaultKind { Times, FromFlip };

struct FaultRule {
  plat::FaultPoint point;
  FaultKind kind;
  int count;  // Times: calls left to fail; FromFlip: the flip after which calls fail
  HRESULT result;
};

// One entry of the input script: an input event or a message to post.
struct ScriptEntry {
  bool isMessage;
  plat::InputEvent event;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

struct FlipEntry {
  int flip;  // delivered at the first look at the queue after this flip
  bool delivered;
  ScriptEntry entry;
};

struct State {
  int desktopWidth = kDefaultDesktopWidth;  // what DesktopSize reports
  int desktopHeight = kDefaultDesktopHeight;
  int pitch = 0;                                  // surface pitch asked for; 0: the default
  std::function<bool(int, int, int)> modeFilter;  // null: the default filter
  bool windowOpen = false;                        // OpenWindow was called
  bool fullscreen = false;                        // the last SetFullscreen
  int modeWidth = 0;                              // the last mode accepted
  int modeHeight = 0;
  int modeBpp = 0;
  bool pointerVisible = true;         // the last ShowPointer
  bool screenSaverInhibited = false;  // the last InhibitScreenSaver

  std::uint32_t clock = 0;       // what Milliseconds reports
  bool clockPerFlip = false;     // the clock follows the flips
  std::uint32_t clockStart = 0;  // clock when clockPerFlip was turned on
  int clockStartFlip = 0;        // presents when clockPerFlip was turned on

  std::vector<FlipEntry> atFlip;    // script entries tied to flips
  std::vector<ScriptEntry> onWait;  // script entries for waits, in order
  std::size_t nextOnWait = 0;       // first entry of onWait not yet delivered
  void (*starved)() = nullptr;      // null: the default handler
  std::function<void()> onPump;     // called at the end of every pump, if set

  std::vector<FaultRule> faults;  // active fault rules, oldest first
  int stillDrawing = 0;           // Flip calls left to answer still-drawing
  int loseAtFlip = -1;            // flip after which surfaces are lost; -1 none

  std::vector<MessageBoxRecord> boxes;  // every message box shown
  int presents = 0;                     // frames shown
  Frame last;                           // the frame shown last
  bool recordAll = false;               // keep every frame in `frames`
  std::vector<Frame> frames;            // every frame while recordAll was on
  PresentCallback onPresent;            // called for every frame, if set
};

State state;

void DefaultStarved() {
  std::fprintf(stderr,
               "headless: the program waits for a message, and the input script has nothing "
               "left to give it; ending the run\n");
  std::fflush(stderr);
  std::abort();
}

void Deliver(const ScriptEntry& entry) {
  if (!entry.isMessage) {
    plat::QueueInput(entry.event);
    return;
  }
  if (!PostMessageA(plat::MainWindow(), entry.message, entry.wParam, entry.lParam)) {
    std::fprintf(stderr, "headless: could not post scripted message 0x%04X\n", entry.message);
  }
}

ScriptEntry InputEntry(const plat::InputEvent& event) { return ScriptEntry{false, event, 0, 0, 0}; }

ScriptEntry MessageEntry(UINT message, WPARAM wParam, LPARAM lParam) {
  return ScriptEntry{true, plat::InputEvent{plat::InputKind::KeyDown}, message, wParam, lParam};
}

void CopyFrame(Frame& frame, const std::uint8_t* pixels, int width, int height, int pitch) {
  frame.width = width;
  frame.height = height;
  frame.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    std::memcpy(frame.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                pixels + static_cast<std::ptrdiff_t>(y) * pitch,
                static_cast<std::size_t>(width) * sizeof(std::uint32_t));
  }
}

class Headless final : public plat::Backend {
 public:
  void DesktopSize(int& width, int& height) override {
    width = state.desktopWidth;
    height = state.desktopHeight;
  }

  bool OpenWindow(int /*width*/, int /*height*/) override {
    state.windowOpen = true;
    return true;
  }

  void SetFullscreen(bool on) override { state.fullscreen = on; }

  bool SetMode(int width, int height, int bitsPerPixel) override {
    const bool canShow = state.modeFilter ? state.modeFilter(width, height, bitsPerPixel)
                                          : bitsPerPixel == 32 && width >= 1 && height >= 1 &&
                                                width <= kMaxModeSide && height <= kMaxModeSide;
    if (!canShow) return false;
    state.modeWidth = width;
    state.modeHeight = height;
    state.modeBpp = bitsPerPixel;
    return true;
  }

  // Delivers the flip entries that are due. An entry is marked before it is delivered,
  // so a window procedure that looks at the queue again does not see it twice.
  void PumpEvents() override {
    for (std::size_t i = 0; i < state.atFlip.size(); ++i) {
      if (state.atFlip[i].delivered || state.atFlip[i].flip > state.presents) continue;
      state.atFlip[i].delivered = true;
      const ScriptEntry entry = state.atFlip[i].entry;
      Deliver(entry);
    }
    if (state.onPump) state.onPump();
  }

  void WaitEvents() override {
    PumpEvents();
    if (plat::MessagePending()) return;
    if (state.nextOnWait < state.onWait.size()) {
      const ScriptEntry entry = state.onWait[state.nextOnWait++];
      Deliver(entry);
      return;
    }
    // Nothing can arrive any more: no flip happens while the program waits.
    (state.starved != nullptr ? state.starved : DefaultStarved)();
    if (!plat::MessagePending()) {
      std::fprintf(stderr, "headless: the starved handler returned with nothing queued\n");
      std::fflush(stderr);
      std::abort();
    }
  }

  void Present(const std::uint8_t* pixels, int width, int height, int pitch) override {
    ++state.presents;
    if (state.clockPerFlip) {
      const long long n = state.presents - state.clockStartFlip;
      state.clock = state.clockStart + static_cast<std::uint32_t>(n * 1000 / kRefreshHz);
    }
    CopyFrame(state.last, pixels, width, height, pitch);
    if (state.recordAll) state.frames.push_back(state.last);
    if (state.onPresent) {
      state.onPresent(reinterpret_cast<const std::uint32_t*>(pixels), width, height, pitch,
                      state.presents);
    }
    if (state.loseAtFlip >= 0 && state.presents >= state.loseAtFlip) {
      state.loseAtFlip = -1;
      plat::LoseSurfaces();
    }
  }

  void ShowMessageBox(const char* text, const char* caption, plat::MessageBoxKind /*kind*/,
                      bool /*hasOwner*/) override {
    state.boxes.push_back(
        MessageBoxRecord{plat::MessageBoxOwner(), text, caption, plat::MessageBoxStyle()});
    const std::size_t length = std::strlen(text);
    const bool endsInNewline = length > 0 && text[length - 1] == '\n';
    std::fprintf(stderr, "%s: %s%s", caption, text, endsInNewline ? "" : "\n");
    std::fflush(stderr);
  }

  std::uint32_t Milliseconds() override { return state.clock; }

  void ShowPointer(bool visible) override { state.pointerVisible = visible; }

  void InhibitScreenSaver(bool inhibit) override { state.screenSaverInhibited = inhibit; }

  long Fault(plat::FaultPoint point) override {
    if (point == plat::FaultPoint::Flip && state.stillDrawing > 0) {
      --state.stillDrawing;
      return DDERR_WASSTILLDRAWING;
    }
    for (FaultRule& rule : state.faults) {
      if (rule.point != point) continue;
      if (rule.kind == FaultKind::Times && rule.count > 0) {
        --rule.count;
        return rule.result;
      }
      if (rule.kind == FaultKind::FromFlip && state.presents >= rule.count) return rule.result;
    }
    return 0;
  }

  int SurfacePitch(int width, int bytesPerPixel) override {
    const int row = width * bytesPerPixel;
    if (state.pitch == 0) return row + kDefaultPitchPadding;
    return state.pitch < row ? row : state.pitch;
  }
};

Headless backend;

}  // namespace

void SetDesktopSize(int width, int height) {
  state.desktopWidth = width;
  state.desktopHeight = height;
}
void SetPitch(int bytes) { state.pitch = bytes < 0 ? 0 : bytes; }
void SetModeFilter(std::function<bool(int, int, int)> canShow) {
  state.modeFilter = std::move(canShow);
}

bool WindowOpen() { return state.windowOpen; }
bool Fullscreen() { return state.fullscreen; }
void CurrentMode(int& width, int& height, int& bitsPerPixel) {
  width = state.modeWidth;
  height = state.modeHeight;
  bitsPerPixel = state.modeBpp;
}
bool PointerVisible() { return state.pointerVisible; }
bool ScreenSaverInhibited() { return state.screenSaverInhibited; }

void SetClock(std::uint32_t milliseconds) {
  state.clock = milliseconds;
  state.clockStart = milliseconds;
  state.clockStartFlip = state.presents;
}
void AdvanceClock(std::uint32_t milliseconds) { SetClock(state.clock + milliseconds); }
std::uint32_t Clock() { return state.clock; }
void SetClockPerFlip(bool on) {
  state.clockPerFlip = on;
  state.clockStart = state.clock;
  state.clockStartFlip = state.presents;
}

void InputAtFlip(int flip, const plat::InputEvent& event) {
  state.atFlip.push_back(FlipEntry{flip, false, InputEntry(event)});
}
void PostAtFlip(int flip, UINT message, WPARAM wParam, LPARAM lParam) {
  state.atFlip.push_back(FlipEntry{flip, false, MessageEntry(message, wParam, lParam)});
}
void InputOnWait(const plat::InputEvent& event) { state.onWait.push_back(InputEntry(event)); }
void PostOnWait(UINT message, WPARAM wParam, LPARAM lParam) {
  state.onWait.push_back(MessageEntry(message, wParam, lParam));
}
void SetPumpCallback(std::function<void()> callback) { state.onPump = std::move(callback); }
void SetStarvedHandler(void (*handler)()) { state.starved = handler; }

void FailOnce(plat::FaultPoint point, HRESULT result) { FailTimes(point, 1, result); }
void FailTimes(plat::FaultPoint point, int times, HRESULT result) {
  state.faults.push_back(FaultRule{point, FaultKind::Times, times, result});
}
void FailFromFlip(plat::FaultPoint point, int flip, HRESULT result) {
  state.faults.push_back(FaultRule{point, FaultKind::FromFlip, flip, result});
}
void FlipStillDrawing(int times) { state.stillDrawing = times < 0 ? 0 : times; }
void LoseSurfaces() { plat::LoseSurfaces(); }
void LoseSurfacesAtFlip(int flip) { state.loseAtFlip = flip; }
void ClearFaults() {
  state.faults.clear();
  state.stillDrawing = 0;
  state.loseAtFlip = -1;
}

const std::vector<MessageBoxRecord>& MessageBoxes() { return state.boxes; }
int Presents() { return state.presents; }
const Frame& LastFrame() { return state.last; }
void RecordFrames(bool on) { state.recordAll = on; }
const std::vector<Frame>& Frames() { return state.frames; }
void SetPresentCallback(PresentCallback callback) { state.onPresent = std::move(callback); }

bool SaveFramePng(const Frame& frame, const std::string& path, std::string* error) {
  if (frame.width <= 0 || frame.height <= 0) {
    if (error != nullptr) *error = "no frame has been shown";
    return false;
  }
  return PNG_WritePixels(path, frame.pixels.data(), frame.width, frame.height, frame.width, error);
}

const plat::CallCounts& Counts() { return plat::Counts(); }

void Reset() {
  state = State{};
  plat::ResetLayer();
}

}  // namespace headless

plat::Backend& plat::TheBackend() { return headless::backend; }
