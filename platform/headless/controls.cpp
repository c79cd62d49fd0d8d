// The controls of a headless run: the driver of the headless back end (its looks, waits,
// frames and boxes), and the hooks of the layer's test seam (faults and pitch).
#include "platform/headless/controls.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "png/pngio.h"

namespace headless {
namespace {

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
  int pitch = 0;                             // surface pitch asked for; 0: the default
  std::function<bool(int, int)> modeFilter;  // null: every mode the back end can take

  bool clockPerFlip = false;     // the clock follows the flips
  std::uint32_t clockStart = 0;  // clock when clockPerFlip was turned on
  int clockStartFlip = 0;        // presents when clockPerFlip was turned on

  std::vector<FlipEntry> atFlip;    // script entries tied to flips
  std::vector<ScriptEntry> onWait;  // script entries for waits, in order
  std::size_t nextOnWait = 0;       // first entry of onWait not yet delivered
  void (*starved)() = nullptr;      // null: the default handler
  std::function<void()> onPump;     // called at the end of every look, if set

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

plat::headless::Screen& Screen() { return plat::headless::TheScreen(); }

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

// The layer's fault points answer what the fault rules say.
HRESULT FaultFor(plat::FaultPoint point) {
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

// Surfaces have a gap after each row unless a pitch was asked for, so that code which
// takes the row's size for the pitch shows.
int PitchFor(int width, int bytesPerPixel) {
  return state.pitch != 0 ? state.pitch : width * bytesPerPixel + kDefaultPitchPadding;
}

// From the first call into the layer on, faults and pitch are the controls' to decide.
[[maybe_unused]] const bool hooked = [] {
  plat::SetFaultHook(FaultFor);
  plat::SetPitchRule(PitchFor);
  return true;
}();

}  // namespace

void SetDesktopSize(int width, int height) {
  Screen().desktopWidth = width;
  Screen().desktopHeight = height;
}
void SetPitch(int bytes) { state.pitch = bytes < 0 ? 0 : bytes; }
void SetModeFilter(std::function<bool(int, int)> canShow) { state.modeFilter = std::move(canShow); }

bool WindowOpen() { return Screen().windowOpen; }
bool Fullscreen() { return Screen().fullscreen; }
void CurrentMode(int& width, int& height) {
  width = Screen().modeWidth;
  height = Screen().modeHeight;
}
bool PointerVisible() { return Screen().pointerVisible; }
bool ScreenSaverInhibited() { return Screen().screenSaverInhibited; }

void SetClock(std::uint32_t milliseconds) {
  Screen().clock = milliseconds;
  state.clockStart = milliseconds;
  state.clockStartFlip = state.presents;
}
void AdvanceClock(std::uint32_t milliseconds) { SetClock(Screen().clock + milliseconds); }
std::uint32_t Clock() { return Screen().clock; }
void SetClockPerFlip(bool on) {
  state.clockPerFlip = on;
  state.clockStart = Screen().clock;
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
  Screen() = plat::headless::Screen{};
  plat::ResetLayer();
}

}  // namespace headless

// ---- The back end's driver ----

namespace plat::headless {

// Delivers the flip entries that are due. An entry is marked before it is delivered, so a
// window procedure that looks at the queue again does not see it twice.
void DriverLook() {
  auto& script = ::headless::state;
  for (std::size_t i = 0; i < script.atFlip.size(); ++i) {
    if (script.atFlip[i].delivered || script.atFlip[i].flip > script.presents) continue;
    script.atFlip[i].delivered = true;
    const ::headless::ScriptEntry entry = script.atFlip[i].entry;
    ::headless::Deliver(entry);
  }
  if (script.onPump) script.onPump();
}

void DriverWait() {
  auto& script = ::headless::state;
  DriverLook();
  if (MessagePending()) return;
  if (script.nextOnWait < script.onWait.size()) {
    const ::headless::ScriptEntry entry = script.onWait[script.nextOnWait++];
    ::headless::Deliver(entry);
    return;
  }
  // Nothing can arrive any more: no flip happens while the program waits.
  (script.starved != nullptr ? script.starved : ::headless::DefaultStarved)();
  if (!MessagePending()) {
    std::fprintf(stderr, "headless: the starved handler returned with nothing queued\n");
    std::fflush(stderr);
    std::abort();
  }
}

bool DriverCanShow(int width, int height) {
  const auto& filter = ::headless::state.modeFilter;
  return !filter || filter(width, height);
}

void DriverPresent(const std::uint8_t* pixels, int width, int height, int pitch) {
  auto& record = ::headless::state;
  ++record.presents;
  if (record.clockPerFlip) {
    const long long n = record.presents - record.clockStartFlip;
    TheScreen().clock =
        record.clockStart + static_cast<std::uint32_t>(n * 1000 / ::headless::kRefreshHz);
  }
  ::headless::CopyFrame(record.last, pixels, width, height, pitch);
  if (record.recordAll) record.frames.push_back(record.last);
  if (record.onPresent) {
    record.onPresent(reinterpret_cast<const std::uint32_t*>(pixels), width, height, pitch,
                     record.presents);
  }
  if (record.loseAtFlip >= 0 && record.presents >= record.loseAtFlip) {
    record.loseAtFlip = -1;
    LoseSurfaces();
  }
}

void DriverMessageBox(const char* text, const char* caption, MessageBoxKind /*kind*/,
                      bool /*hasOwner*/) {
  ::headless::state.boxes.push_back(
      ::headless::MessageBoxRecord{MessageBoxOwner(), text, caption, MessageBoxStyle()});
}

}  // namespace plat::headless
