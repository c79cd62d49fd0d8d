// soak_driver: runs the whole program on the headless back end for a number of frames,
// with faults injected at moments drawn from a seed, and prints what the soak checks.
//
//   soak_driver --frames N [--seed S] [--no-faults] [--from F]
//
// Faults are armed from frame 1001 on, a few to a few hundred frames apart, and none in
// the last tenth of the run: a Lock, GetDC or Flip that fails (lost surfaces among the
// answers), flips answered with still-drawing, surfaces lost now or a few flips later, a
// switch away from the program and back, the readout on for a while, and clock jumps
// (the 32-bit wrap included). The frames from `compared_from` on (a few frames after the
// last fault, which is as far as a fault reaches) are folded into a digest of frame
// numbers and pixels; a run with --no-faults --from F gives the digest of the same
// frames without faults. Resident memory is read after frame 1000 and at frame N.
//
// Output: one key=value line each. Exit 0 when the run ended normally with N frames
// composed; 1 otherwise, after saying why on standard error.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "effects/ffx.h"
#include "platform/headless/controls.h"
#include "platform/platform.h"

namespace {

// Frame after which memory is first read and faults may start.
constexpr std::int64_t kWarmFrames = 1000;
// Faults are this many frames apart at the least and twice kMeanGap at the most.
constexpr std::int64_t kMinGap = 3;
constexpr std::int64_t kMeanGap = 100;
// Longest time the readout stays on, and the frames a fault can still reach after the
// frame it was armed in: the next one, and up to three more for a loss set for a later
// flip.
constexpr std::int64_t kMaxReadoutFrames = 300;
constexpr std::int64_t kFaultReach = 4;
// Stack below main brought into memory before the run.
constexpr std::size_t kStackTouchBytes = 256 * 1024;
// Still-drawing answers of one fault at the most.
constexpr int kMaxStillDrawing = 5;
// Fault rules the back end may hold at once, made room for before the run so that arming a
// fault never takes memory during it.
constexpr int kRuleRoom = 8;

enum FaultKind {
  kLockOnce,      // the pitch lock fails; the frame is still copied
  kLockTwice,     // both locks fail; the frame is not copied
  kLockLost,      // a lock answers that the surfaces are lost
  kGetDC,         // the readout's device context is refused
  kFlipFails,     // a flip fails
  kFlipLost,      // a flip answers that the surfaces are lost
  kStillDrawing,  // flips answer still-drawing a few times
  kLoseNow,       // every surface is lost
  kLoseLater,     // every surface is lost a few flips later
  kSwitchAway,    // another program becomes active, then this one again
  kReadout,       // Space switches the readout on, and later off again
  kClockJump,     // the clock jumps, often to just before its wrap
  kFaultKinds
};

const char* const kKindNames[kFaultKinds] = {
    "lock_once",     "lock_twice", "lock_lost",  "getdc",       "flip_fails", "flip_lost",
    "still_drawing", "lose_now",   "lose_later", "switch_away", "readout",    "clock_jump"};

struct Fault {
  std::int64_t frame;  // armed when this frame has been shown
  FaultKind kind;
  std::uint32_t arg;  // a random value for the kind's details
};

struct Options {
  std::int64_t frames = 0;
  std::uint64_t seed = 0;
  bool seeded = false;
  bool faults = true;
  std::int64_t from = -1;  // first frame of the digest; -1: after the last fault
};

// The run as the driver follows it.
struct Soak {
  Options options;
  std::vector<Fault> schedule;   // faults in frame order
  std::size_t nextFault = 0;     // first fault of schedule not yet armed
  std::int64_t readoutOff = -1;  // frame after which Space switches the readout off
  bool pressSpace = false;       // deliver Space at the next look at the input
  bool switchAway = false;       // deliver a deactivation at the next look
  bool pressEscape = false;      // deliver Escape at the next look
  bool ended = false;            // Escape was given
  std::int64_t compareFrom = 0;  // first frame of the digest
  std::uint64_t digest = 0;      // frame numbers and pixels of the compared frames
  std::int64_t compared = 0;     // frames folded into the digest
  std::int64_t lastFrame = 0;    // frame number of the last frame shown
  long rssWarmKiB = -1;          // anonymous resident memory after frame kWarmFrames
  long rssEndKiB = -1;           // anonymous resident memory at frame N
  std::int64_t injected[kFaultKinds] = {};
};

Soak soak;

// Resident memory that no file backs (heap, stack, anonymous mappings): what a leak grows.
// Pages of the program's and its libraries' code and data files are left out, as the kernel
// maps them in chunks the first time a piece of code runs, which says nothing of a leak.
// Read with plain system calls into a buffer on the stack: a stdio stream would take memory
// of its own, and the reading would change what it reads.
long ResidentKiB() {
  const int fd = open("/proc/self/statm", O_RDONLY);
  if (fd < 0) return -1;
  char text[128];
  const ssize_t got = read(fd, text, sizeof text - 1);
  close(fd);
  if (got <= 0) return -1;
  text[got] = '\0';
  long size = 0;
  long resident = -1;
  long fileBacked = -1;
  if (std::sscanf(text, "%ld %ld %ld", &size, &resident, &fileBacked) != 3 || resident < 0 ||
      fileBacked < 0 || fileBacked > resident) {
    return -1;
  }
  return (resident - fileBacked) * (sysconf(_SC_PAGESIZE) / 1024);
}

// Brings the stack pages below the caller into memory.
[[gnu::noinline]] void TouchStack() {
  volatile unsigned char pages[kStackTouchBytes];
  for (std::size_t i = 0; i < sizeof pages; i += 512) pages[i] = 1;
}

// A 64-bit hash of a frame's pixels, in four independent lanes so that it keeps up with
// the frames.
std::uint64_t HashFrame(const std::uint32_t* pixels, int width, int height, int pitch) {
  constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
  std::uint64_t lane[4] = {1, 2, 3, 4};
  for (int y = 0; y < height; ++y) {
    const auto* row =
        reinterpret_cast<const std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch;
    int x = 0;
    for (; x + 8 <= width; x += 8) {
      for (int k = 0; k < 4; ++k) {
        std::uint64_t word;
        std::memcpy(&word, row + (x + 2 * k) * 4, sizeof word);
        lane[k] = (lane[k] ^ word) * kMul;
        lane[k] ^= lane[k] >> 29;
      }
    }
    for (; x < width; ++x) {
      std::uint32_t pixel;
      std::memcpy(&pixel, row + x * 4, sizeof pixel);
      lane[0] = (lane[0] ^ pixel) * kMul;
    }
  }
  return lane[0] ^ (lane[1] * 3) ^ (lane[2] * 5) ^ (lane[3] * 7);
}

void Arm(const Fault& fault) {
  // Every earlier fault has been used up by now (a refused device context may still wait
  // for the readout): clearing keeps the rules from piling up.
  headless::ClearFaults();
  switch (fault.kind) {
    case kLockOnce:
      headless::FailOnce(plat::FaultPoint::Lock);
      break;
    case kLockTwice:
      headless::FailTimes(plat::FaultPoint::Lock, 2);
      break;
    case kLockLost:
      headless::FailOnce(plat::FaultPoint::Lock, DDERR_SURFACELOST);
      break;
    case kGetDC:
      headless::FailOnce(plat::FaultPoint::GetDC);
      break;
    case kFlipFails:
      headless::FailOnce(plat::FaultPoint::Flip);
      break;
    case kFlipLost:
      headless::FailOnce(plat::FaultPoint::Flip, DDERR_SURFACELOST);
      break;
    case kStillDrawing:
      headless::FlipStillDrawing(static_cast<int>(fault.arg % kMaxStillDrawing) + 1);
      break;
    case kLoseNow:
      headless::LoseSurfaces();
      break;
    case kLoseLater:
      headless::LoseSurfacesAtFlip(headless::Presents() + static_cast<int>(fault.arg % 3));
      break;
    case kSwitchAway:
      soak.switchAway = true;
      break;
    case kReadout: {
      // While the readout is on already, it only stays on for longer.
      const std::int64_t off = fault.frame + 1 + fault.arg % kMaxReadoutFrames;
      if (soak.readoutOff < 0) soak.pressSpace = true;
      soak.readoutOff = std::max(soak.readoutOff, off);
      break;
    }
    case kClockJump:
      headless::SetClock((fault.arg & 1) != 0 ? 0xFFFFFFFFu - fault.arg % 3000 : fault.arg);
      break;
    case kFaultKinds:
      break;
  }
  ++soak.injected[fault.kind];
}

// Draws the faults of the run. The readout's Space to switch it off counts as the last
// moment of a readout fault, so no fault is drawn while the readout is on near the end.
void MakeSchedule(std::int64_t frames, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  const std::int64_t limit = frames - std::max<std::int64_t>(frames / 10, kMaxReadoutFrames + 10);
  std::int64_t frame = kWarmFrames + 1;
  while (true) {
    frame += kMinGap + static_cast<std::int64_t>(random() % (2 * kMeanGap - kMinGap));
    if (frame >= limit - kMaxReadoutFrames) break;
    const auto kind = static_cast<FaultKind>(random() % kFaultKinds);
    soak.schedule.push_back(Fault{frame, kind, static_cast<std::uint32_t>(random())});
  }
}

std::int64_t LastFaultFrame() {
  std::int64_t last = kWarmFrames;
  for (const Fault& fault : soak.schedule) {
    std::int64_t reach = fault.frame;
    if (fault.kind == kReadout) reach += 1 + fault.arg % kMaxReadoutFrames;
    if (reach > last) last = reach;
  }
  return last;
}

void OnPresent(const std::uint32_t* pixels, int width, int height, int pitch, int /*number*/) {
  const std::int64_t frame = FFX_GetFrameCounter();
  soak.lastFrame = frame;
  if (frame >= soak.compareFrom && frame <= soak.options.frames) {
    const std::uint64_t hash = HashFrame(pixels, width, height, pitch);
    soak.digest = (soak.digest ^ static_cast<std::uint64_t>(frame)) * 0x100000001B3ull ^ hash;
    ++soak.compared;
  }
  if (frame == kWarmFrames) soak.rssWarmKiB = ResidentKiB();
  if (soak.readoutOff >= 0 && frame >= soak.readoutOff) {
    soak.readoutOff = -1;
    soak.pressSpace = true;
  }
  while (soak.nextFault < soak.schedule.size() && soak.schedule[soak.nextFault].frame <= frame) {
    Arm(soak.schedule[soak.nextFault++]);
  }
  if (frame >= soak.options.frames && !soak.ended) {
    soak.ended = true;
    soak.rssEndKiB = ResidentKiB();
    soak.pressEscape = true;
  }
}

void PressKey(std::uint32_t key, char text) {
  plat::InputEvent event{plat::InputKind::KeyDown};
  event.key = key;
  event.text = text;
  plat::QueueInput(event);
}

// Input armed at a frame arrives at the next look, as a person's would.
void OnLook() {
  if (soak.pressSpace) {
    soak.pressSpace = false;
    PressKey(VK_SPACE, ' ');
  }
  if (soak.switchAway) {
    soak.switchAway = false;
    plat::QueueInput(plat::InputEvent{plat::InputKind::Deactivated});
  }
  if (soak.pressEscape) {
    soak.pressEscape = false;
    PressKey(VK_ESCAPE, 0);
  }
}

// The program waits only while it is switched away: it is made active again, and a null
// message ends the wait as the switch back's own messages would.
void OnStarved() {
  plat::QueueInput(plat::InputEvent{plat::InputKind::Activated});
  PostMessageA(plat::MainWindow(), WM_NULL, 0, 0);
}

bool ParseNumber(const char* text, std::int64_t low, std::int64_t* out) {
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < low) return false;
  *out = value;
  return true;
}

bool ParseArguments(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    const bool hasValue = i + 1 < argc;
    std::int64_t value = 0;
    if (name == "--no-faults") {
      options->faults = false;
    } else if (name == "--frames" && hasValue && ParseNumber(argv[++i], kWarmFrames * 2, &value)) {
      if (value > INT_MAX) return false;
      options->frames = value;
    } else if (name == "--seed" && hasValue && ParseNumber(argv[++i], 0, &value)) {
      options->seed = static_cast<std::uint64_t>(value);
      options->seeded = true;
    } else if (name == "--from" && hasValue && ParseNumber(argv[++i], 1, &value)) {
      options->from = value;
    } else {
      return false;
    }
  }
  return options->frames > 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!ParseArguments(argc, argv, &soak.options)) {
    std::fprintf(stderr,
                 "usage: soak_driver --frames N (N >= %" PRId64
                 ") [--seed S] [--no-faults] [--from F]\n",
                 kWarmFrames * 2);
    return 2;
  }
  Options& options = soak.options;
  if (!options.seeded) options.seed = static_cast<std::uint64_t>(std::time(nullptr));
  if (options.faults) MakeSchedule(options.frames, options.seed);
  soak.compareFrom = options.from >= 0 ? options.from : LastFaultFrame() + kFaultReach;
  if (chdir(FFX_SOURCE_ASSETS) != 0) {
    std::fprintf(stderr, "soak_driver: cannot enter %s: %s\n", FFX_SOURCE_ASSETS,
                 std::strerror(errno));
    return 1;
  }

  // The first reading brings the code that parses it into memory, and a fault's deepest
  // call may reach stack pages that no frame touched before: neither must count.
  ResidentKiB();
  TouchStack();
  for (int i = 0; i < kRuleRoom; ++i) headless::FailOnce(plat::FaultPoint::Lock);
  headless::ClearFaults();
  headless::SetClockPerFlip(true);
  headless::SetPresentCallback(OnPresent);
  headless::SetPumpCallback(OnLook);
  headless::SetStarvedHandler(OnStarved);

  char commandLine[] = "";
  const int exitCode = WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT);

  std::int64_t faults = 0;
  for (std::int64_t count : soak.injected) faults += count;
  std::printf("seed=%" PRIu64 "\n", options.seed);
  std::printf("frames=%" PRId64 "\n", static_cast<std::int64_t>(FFX_GetFrameCounter()));
  std::printf("presents=%d\n", headless::Presents());
  std::printf("faults=%" PRId64 "\n", faults);
  for (int k = 0; k < kFaultKinds; ++k) {
    std::printf("faults_%s=%" PRId64 "\n", kKindNames[k], soak.injected[k]);
  }
  std::printf("compared_from=%" PRId64 "\n", soak.compareFrom);
  std::printf("compared=%" PRId64 "\n", soak.compared);
  std::printf("digest=%016" PRIx64 "\n", soak.digest);
  std::printf("anon_rss_after_%" PRId64 "_frames_kib=%ld\n", kWarmFrames, soak.rssWarmKiB);
  std::printf("anon_rss_end_kib=%ld\n", soak.rssEndKiB);
  std::printf("exit_code=%d\n", exitCode);

  if (exitCode != 0) {
    std::fprintf(stderr, "soak_driver: the program exited with %d\n", exitCode);
    return 1;
  }
  if (FFX_GetFrameCounter() != options.frames) {
    std::fprintf(stderr, "soak_driver: %d frames composed, %" PRId64 " asked for\n",
                 FFX_GetFrameCounter(), options.frames);
    return 1;
  }
  return 0;
}
