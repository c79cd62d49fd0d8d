// Fuzz target of the whole program: each input is one run of WinMain on the headless back
// end. The first two bytes choose how start-up goes (a failing set-up step, missing
// pictures, or none) and the show command; the rest is read as a sequence of events, one
// taken at each look the program has at its input: keys, activation, close requests,
// system commands, clock jumps (the 32-bit wrap included) and faults of Lock, GetDC and
// Flip, still-drawing answers and lost surfaces.
//
// Checked at every look at the input, which the main loop makes at the start of every pass:
//   - no frame leaves the back buffer locked or its device context out;
//   - at most one frame was composed since the last look (the frame counter tells), and only
//     if the program was the active application and no message was waiting as that look
//     ended: a pass composes a frame only after a look that found the queue empty;
// and at the end of the run: the exit code is 0 after a normal end and 1 after a failed
// start-up (after the failing step's message box), and the run ends within a bounded
// number of passes once the input asks it to. Any failed check aborts, so the fuzzer
// keeps the input.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/window.h"
#include "display/display.h"
#include "display/settings.h"
#include "effects/ffx.h"
#include "platform/headless/controls.h"
#include "platform/platform.h"

namespace {

// Frames composed before the run is asked to end, so that one input stays quick.
constexpr int kMaxFrames = 96;
// Looks at the input allowed after the end was asked for, and in all; beyond them the
// program is taken to be stuck.
constexpr int kMaxLooksAfterEnd = 600;
constexpr int kMaxLooks = 20000;
// The close request is repeated this often while the run is ending, in case the queue was
// full when it was first made.
constexpr int kCloseRepeat = 32;

const char* const kStepNames[] = {"WIN_Init", "DDRAW_Init", "FFX_Init"};

// How start-up is made to go, from the first byte.
enum class Startup {
  RegisterClass,
  CreateWindow,
  DirectDraw,
  Cooperative,
  Mode,
  Primary,
  BackBuffer,
  NoPictures,
  Normal
};

struct StartupCase {
  Startup kind;
  plat::FaultPoint point;  // the set-up step that fails (not for NoPictures, Normal)
  int step;                // kStepNames index of the step WinMain names, -1 for Normal
};

const StartupCase kStartups[] = {
    {Startup::RegisterClass, plat::FaultPoint::RegisterClass, 0},
    {Startup::CreateWindow, plat::FaultPoint::CreateWindow, 0},
    {Startup::DirectDraw, plat::FaultPoint::DirectDrawCreate, 1},
    {Startup::Cooperative, plat::FaultPoint::SetCooperativeLevel, 1},
    {Startup::Mode, plat::FaultPoint::SetDisplayMode, 1},
    {Startup::Primary, plat::FaultPoint::CreateSurface, 1},
    {Startup::BackBuffer, plat::FaultPoint::GetAttachedSurface, 1},
    {Startup::NoPictures, plat::FaultPoint::Lock, 2},
};

const int kShowCommands[] = {SW_SHOWDEFAULT, SW_SHOW, SW_SHOWNOACTIVATE,  SW_SHOWNA,
                             SW_MINIMIZE,    SW_HIDE, SW_SHOWMINNOACTIVE, SW_RESTORE};
const std::uint32_t kKeys[] = {VK_ESCAPE, VK_SPACE, 'A', VK_RETURN, VK_F4, VK_MENU, VK_TAB, 0xFF};
const WPARAM kSystemCommands[] = {SC_SCREENSAVE,     SC_MONITORPOWER, SC_CLOSE, SC_MINIMIZE,
                                  SC_SCREENSAVE | 2, SC_CLOSE | 1,    0xF120,   0};
const std::uint32_t kClockReadings[] = {0,          999,        1000,        1001,
                                        0x7FFFFFFF, 0x80000000, 0xFFFFFC17u, 0xFFFFFFFFu};
const std::uint32_t kClockSteps[] = {1, 16, 999, 1000, 1001, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFFu};
const HRESULT kFaults[] = {DDERR_GENERIC, DDERR_SURFACELOST, DDERR_SURFACEBUSY,
                           DDERR_WASSTILLDRAWING};

enum Op {
  kIdle,
  kKeyDown,
  kKeyUp,
  kActivate,
  kDeactivate,
  kClose,
  kPointer,
  kSystemCommand,
  kSetClock,
  kAdvanceClock,
  kClockPerFlip,
  kFailLock,
  kFailGetDC,
  kFailFlip,
  kStillDrawing,
  kLoseNow,
  kLoseAtFlip,
  kOpCount
};

// One run, as the checks see it.
struct Run {
  const std::uint8_t* next;  // next unread byte of the input
  const std::uint8_t* end;   // one past the last
  int idle;                  // looks to let pass before the next event
  int looks;                 // looks at the input so far
  int looksAfterEnd;         // looks since the end was asked for; -1 before
  int composed;              // frames composed as of the last look (the frame counter)
  bool waitingAfterLook;     // a message was waiting as the last look ended
  bool activeAfterLook;      // the program was the active application as it ended
};

Run run;
char assetsDir[4096];  // the project's pictures, where normal runs start
char emptyDir[4096];   // a folder without pictures
char startDir[4096];   // the fuzzer's own folder, where its corpus paths lead from

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "program_fuzz: %s (looks %d, frames %d)\n", what, run.looks, run.composed);
  std::fflush(stderr);
  std::abort();
}

void CheckSurfacesFree() {
  const plat::CallCounts& counts = headless::Counts();
  if (counts.locksGranted != counts.unlocks) Fail("the back buffer was left locked");
  if (counts.getDCsGranted != counts.releaseDCs) Fail("a device context was left out");
}

int Byte() { return run.next < run.end ? *run.next++ : 0; }

// Delivers one event of the input.
void Deliver(int op, int arg) {
  plat::InputEvent event{plat::InputKind::KeyDown};
  switch (op) {
    case kIdle:
      run.idle = arg % 8 + 1;
      break;
    case kKeyDown:
    case kKeyUp:
      event.kind = op == kKeyDown ? plat::InputKind::KeyDown : plat::InputKind::KeyUp;
      event.key = kKeys[arg % 8];
      event.repeat = (arg & 8) != 0;
      event.text = event.key == VK_SPACE ? ' ' : 0;
      plat::QueueInput(event);
      break;
    case kActivate:
      plat::QueueInput(plat::InputEvent{plat::InputKind::Activated});
      break;
    case kDeactivate:
      plat::QueueInput(plat::InputEvent{plat::InputKind::Deactivated});
      break;
    case kClose:
      plat::QueueInput(plat::InputEvent{plat::InputKind::CloseRequest});
      break;
    case kPointer:
      plat::QueueInput(plat::InputEvent{plat::InputKind::PointerOver});
      break;
    case kSystemCommand:
      PostMessageA(plat::MainWindow(), WM_SYSCOMMAND, kSystemCommands[arg % 8],
                   static_cast<LPARAM>(arg >> 3));
      break;
    case kSetClock:
      headless::SetClock(kClockReadings[arg % 8] + static_cast<std::uint32_t>(arg >> 3));
      break;
    case kAdvanceClock:
      headless::AdvanceClock(kClockSteps[arg % 8]);
      break;
    case kClockPerFlip:
      headless::SetClockPerFlip((arg & 1) != 0);
      break;
    case kFailLock:
      headless::FailTimes(plat::FaultPoint::Lock, arg % 3 + 1, kFaults[(arg >> 2) % 4]);
      break;
    case kFailGetDC:
      headless::FailTimes(plat::FaultPoint::GetDC, arg % 3 + 1, kFaults[(arg >> 2) % 4]);
      break;
    case kFailFlip:
      // Still-drawing answers come from their own event, always a bounded number of them.
      headless::FailOnce(plat::FaultPoint::Flip, kFaults[arg % 3]);
      break;
    case kStillDrawing:
      headless::FlipStillDrawing(arg % 8 + 1);
      break;
    case kLoseNow:
      headless::LoseSurfaces();
      break;
    case kLoseAtFlip:
      headless::LoseSurfacesAtFlip(headless::Presents() + arg % 4);
      break;
    default:
      break;
  }
}

bool InputLeft() { return run.next < run.end; }

void DeliverNext() {
  const int op = Byte() % kOpCount;
  Deliver(op, Byte());
}

// The end of the run: the window is asked to close, as a person would.
void AskToEnd() {
  if (run.looksAfterEnd < 0) run.looksAfterEnd = 0;
  if (run.looksAfterEnd % kCloseRepeat == 0) {
    plat::QueueInput(plat::InputEvent{plat::InputKind::CloseRequest});
  }
}

bool Ending() { return !InputLeft() || run.composed >= kMaxFrames; }

// The frames composed since the last look, and what the program saw as that look ended.
void CheckFramesSinceLastLook() {
  const int composed = FFX_GetFrameCounter();
  if (composed == run.composed) return;
  if (composed != run.composed + 1) Fail("more than one frame was composed in one pass");
  if (run.waitingAfterLook) Fail("a frame was composed while a message was waiting");
  if (!run.activeAfterLook) Fail("a frame was composed while inactive");
  run.composed = composed;
}

void EndLook() {
  run.waitingAfterLook = plat::MessagePending();
  run.activeAfterLook = g_active != 0 && GetActiveWindow() != nullptr;
}

void DeliverAtLook() {
  if (Ending()) {
    AskToEnd();
    return;
  }
  if (run.idle > 0) {
    --run.idle;
    return;
  }
  DeliverNext();
}

void OnLook() {
  ++run.looks;
  CheckSurfacesFree();
  CheckFramesSinceLastLook();
  if (run.looks > kMaxLooks) Fail("the run does not end");
  if (run.looksAfterEnd >= 0 && ++run.looksAfterEnd > kMaxLooksAfterEnd) {
    Fail("the program does not end after its window was asked to close");
  }
  DeliverAtLook();
  EndLook();
}

// The program waits and nothing is queued: events are given until one queues a message,
// or until the program is active again, when a null message lets the wait return.
void OnStarved() {
  while (!plat::MessagePending()) {
    if (Ending()) {
      if (run.looksAfterEnd < 0) run.looksAfterEnd = 0;
      plat::QueueInput(plat::InputEvent{plat::InputKind::CloseRequest});
      if (!plat::MessagePending()) Fail("the program waits with no window left to close");
      return;
    }
    DeliverNext();
    if (!plat::MessagePending() && g_active != 0) {
      PostMessageA(plat::MainWindow(), WM_NULL, 0, 0);
    }
  }
}

void FreeProgramState() {
  std::free(g_frameBuffer);
  g_frameBuffer = nullptr;
  delete[] background;
  background = nullptr;
  for (std::uint32_t*& tile : tiles) {
    delete[] tile;
    tile = nullptr;
  }
}

// The readout switch is display state that outlives a run; one flip shows whether it is
// on (it then asks for a device context), and it is switched off for the next run.
void SwitchReadoutOff() {
  headless::ClearFaults();
  const int before = headless::Counts().getDCs;
  DDRAW_Flip();
  if (headless::Counts().getDCs != before) DDRAW_ToggleFps();
}

void CheckStartupFailure(const StartupCase& c, int exitCode) {
  if (exitCode != 1) Fail("a failed start-up does not exit with 1");
  if (run.composed != 0) Fail("a frame was composed after a failed start-up");
  const auto& boxes = headless::MessageBoxes();
  if (boxes.empty()) Fail("a failed start-up shows no message");
  const headless::MessageBoxRecord& last = boxes.back();
  if (last.text != kStepNames[c.step] || last.caption != "ERROR" ||
      last.style != (MB_OK | MB_ICONWARNING) || last.owner != nullptr) {
    Fail("the last message of a failed start-up does not name the step");
  }
  // The display names its own failing step first, in a box of its own.
  if (boxes.size() != (c.step == 1 ? 2u : 1u)) Fail("a failed start-up shows the wrong boxes");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::snprintf(assetsDir, sizeof assetsDir, "%s", FFX_ASSETS);
  std::snprintf(emptyDir, sizeof emptyDir, "%s", FFX_EMPTY_DIR);
  if (getcwd(startDir, sizeof startDir) == nullptr) Fail("cannot read the working folder");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  run = Run{data, data + size, 0, 0, -1, 0, false, false};
  const int startupByte = Byte();
  const int showByte = Byte();
  const bool failing = (startupByte & 0x0F) < 8;
  const StartupCase startup =
      failing ? kStartups[startupByte & 0x07] : StartupCase{Startup::Normal, {}, -1};

  headless::Reset();
  g_active = 0;
  g_mainWindow = nullptr;
  FFX_SetFrameCounter(0);
  headless::SetPumpCallback(OnLook);
  headless::SetStarvedHandler(OnStarved);
  if (failing && startup.kind != Startup::NoPictures) headless::FailOnce(startup.point);
  if (chdir(startup.kind == Startup::NoPictures ? emptyDir : assetsDir) != 0) {
    Fail("cannot enter the pictures folder");
  }

  char commandLine[] = "";
  const int exitCode =
      WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, kShowCommands[showByte % 8]);

  CheckSurfacesFree();
  // The loop's last pass took the quit message in a look, after any frame it composed.
  if (FFX_GetFrameCounter() != run.composed) Fail("a frame was composed after the last look");
  if (failing) {
    CheckStartupFailure(startup, exitCode);
  } else {
    if (exitCode != 0) Fail("a normal end does not exit with 0");
    if (!headless::MessageBoxes().empty()) Fail("a normal run showed a message box");
  }
  // The display was set up in these runs, so its readout switch can be read and reset.
  if (!failing || startup.kind == Startup::NoPictures) SwitchReadoutOff();
  headless::SetPumpCallback(nullptr);
  FreeProgramState();
  if (chdir(startDir) != 0) Fail("cannot go back to the working folder");
  return 0;
}
