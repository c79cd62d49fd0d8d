// Pacing of presents to the display's refresh where vsync does not hold them back.
#pragma once

#include <cstdint>

namespace plat {

// Presents in a row that must come back sooner than half a refresh period before the
// presents are taken to be unpaced. A few quick ones are normal while a driver fills
// its queue of frames.
constexpr int kQuickPresentsBeforePacing = 8;

// A gap between presents after which the pacing decision is made afresh (the program
// paused, e.g. while another application was active).
constexpr std::int64_t kPacingResetNs = 1000000000;

struct PaceState {
  std::int64_t lastReturnNs = -1;  // when the previous present came back; -1 before the first
  int quickInRow = 0;              // presents in a row that came back much sooner than a period
  bool pacing = false;             // presents are held to deadlines of our own
  std::int64_t gridNs = 0;         // while pacing: one deadline; the others lie whole periods off
};

// Called as a present comes back at nowNs (a monotonic clock); periodNs is the display's
// refresh period. Returns the absolute time to sleep until before the next frame, or -1
// for none. While pacing, that is the first deadline after nowNs on a fixed grid one
// period apart, so late wake-ups never add up, and a late frame skips a deadline as a
// missed refresh would, instead of a burst of frames to catch up.
std::int64_t PaceAfterPresent(PaceState& state, std::int64_t nowNs, std::int64_t periodNs);

}  // namespace plat
