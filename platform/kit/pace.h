// The pace of the emulated display mode: its flips come at 60 Hz whatever the real screen
// refreshes at, because the animation is counted in frames. Every back end that shows a
// screen tells this rule each refresh of the real screen it sees, and the rule says at
// which of them the program's next frame is due:
// - a screen a whole number of times as fast as the mode (120, 180, 240 Hz, within a
//   percent) shows every frame for that many refreshes;
// - any other screen faster than the mode (75, 144, 165 Hz) takes each frame at the refresh
//   nearest to its time on a 60 Hz clock, so frames stay up for the two nearest whole
//   numbers of refreshes, 60 a second on average, and never drift;
// - a screen no faster than the mode (59.94, 50 Hz) takes a new frame at every refresh, so
//   the program never composes a frame that is not shown; so does a faster one whose
//   refreshes the program sees no more often than 60 times a second (it misses some),
//   however irregular they come.
// Where refreshes are seen more often than the mode, however unevenly, a frame that comes late
// (refreshes were missed) does not hold the clock back: the frames after it make up the time,
// one held short at a time, so 60 frames a second hold; only after a stall are frames skipped.
// The refresh period is measured from the refreshes seen, so a back end that cannot ask the
// platform for it (a web page) needs nothing more; one that can passes it, and that serves
// until enough refreshes have been measured.
#pragma once

#include <cstdint>

namespace plat {

constexpr int kModeRefreshHz = 60;  // the emulated mode's refresh rate
constexpr std::int64_t kNsPerSecond = 1000000000;
// How far a whole number of refreshes may be from the mode's period for every frame to be
// held for exactly that many, as a fraction of the period: the pace then follows the screen,
// at most this far from 60 frames a second.
constexpr double kLockTolerance = 0.01;
// A gap between refreshes after which the pace and the measurement start afresh (the
// program drew nothing for a while, e.g. while another application was active).
constexpr std::int64_t kPaceRestartNs = kNsPerSecond;
// Intervals the first guess of the period is made from.
constexpr int kMeterGuessIntervals = 15;
// The measurement spans between this many refresh periods and twice as many, so that it
// follows a screen whose timing wanders without losing its precision.
constexpr std::int64_t kMeterWindowPeriods = 512;
// Refreshes count as regular while fewer than this share of the intervals between them end
// more than a quarter of a period from where the measured period puts them; only then are
// frames held for whole numbers of refreshes. A screen seen up to a quarter of a period late
// gives no such interval; refreshes at no steady rate give many.
constexpr double kIrregularShare = 1.0 / 16;
// Weight of each new interval in that share, which starts at none: long enough that
// refreshes at no steady rate do not pass for steady ones now and then, nor a few late ones
// on a screen for no steady rate.
constexpr int kShareAveraging = 256;
// How late a frame may come for the frames after it to make up the time lost (refreshes
// missed by a slow frame): later than this the program stalled, and the frames missed are
// skipped.
constexpr std::int64_t kCatchUpNs = 3 * kNsPerSecond / kModeRefreshHz;

// The refresh period measured from the times refreshes were seen: a first guess from the
// first intervals, then the time from the window's start divided by the periods counted
// since, a gap of several periods counting as the refreshes missed in it. Beside it, the
// average time between refreshes seen, missed ones or not: how often a frame can be shown.
struct RefreshMeter {
  bool started = false;               // a refresh has been seen
  std::int64_t startNs = 0;           // the window's first refresh
  std::int64_t lastNs = 0;            // the refresh seen last
  std::int64_t periods = 0;           // refresh periods from startNs to lastNs
  std::int64_t intervals = 0;         // intervals between refreshes seen from startNs to lastNs
  std::int64_t halfwayNs = 0;         // a later start for the window, once it is half full
  std::int64_t halfwayPeriods = 0;    // periods from startNs to halfwayNs; 0 while not taken
  std::int64_t halfwayIntervals = 0;  // intervals from startNs to halfwayNs
  std::int64_t guess[kMeterGuessIntervals] = {};  // the first intervals
  std::int64_t periodNs = 0;                      // the period measured; 0 until the guess is made
  std::int64_t farShare = 0;  // share of intervals ending far from whole periods, of kShareOne
};
constexpr std::int64_t kShareOne = 1 << 16;  // all intervals, in RefreshMeter::farShare

// Adds a refresh seen at refreshNs (a monotonic clock), later than the one before.
void MeterRefresh(RefreshMeter& meter, std::int64_t refreshNs);
// True while the refreshes seen come at a steady period.
bool MeterRegular(const RefreshMeter& meter);
// The average time between the refreshes seen; 0 until the period is measured.
std::int64_t MeterSeenIntervalNs(const RefreshMeter& meter);

// What the rule keeps for one screen. A value-initialised one starts afresh.
struct PaceState {
  bool started = false;         // a refresh has been told since the start
  std::int64_t lastNs = 0;      // the refresh told last
  std::int64_t originNs = 0;    // the 60 Hz clock: the next frame is due at originNs plus
  std::int64_t dueFrames = 0;   // this many periods of the mode
  std::int64_t takenNs = 0;     // the refresh the frame on the screen was taken with
  std::int64_t earliestNs = 0;  // no refresh before this takes the next frame
  RefreshMeter meter;           // the real screen's refresh period
};

// Tells the rule of a refresh of the real screen seen at refreshNs (a monotonic clock, the
// same for every call). knownPeriodNs is the refresh period the platform reports, 0 when it
// reports none. Returns true when the program's next frame is due with the refresh after
// this one: the flip waiting may return, and the frame the program gives next is shown from
// there on. False: the screen shows the frame it has once more, and the flip keeps waiting.
// The first refresh after a start (or a gap of kPaceRestartNs) starts the 60 Hz clock.
bool PaceRefresh(PaceState& state, std::int64_t refreshNs, std::int64_t knownPeriodNs);

// The refresh period the rule goes by: measured, else the one reported, else 0.
std::int64_t PacePeriodNs(const PaceState& state, std::int64_t knownPeriodNs);

// Refreshes of the real screen for each frame where every frame is held for the same
// number of them: 1 for a screen no faster than the mode, N for one within kLockTolerance
// of N times as fast; 0 for any other (and for an unknown period).
int WholeRefreshesPerFrame(std::int64_t periodNs);

// Refreshes kept by the clock, for a back end whose wait for the screen's refresh does not
// wait (no vsync: a present, or a wait for the vertical blank, comes back at once). Such a
// back end sleeps until each refresh this gives and tells the rule of it as if the screen
// had refreshed then.
struct RefreshClock {
  bool on = false;          // the wait was found not to hold: the clock keeps the refreshes
  std::int64_t lastNs = 0;  // while on: the last refresh kept
};

// After a wait for a refresh that came back at nowNs, with the pace's measure of the
// refreshes so far: when they come in well under half the period the screen should have,
// the wait does not hold, and the clock keeps the refreshes from nowNs on (the pace starts
// afresh, as the refreshes it measured were none). True while the clock keeps them.
bool ClockIfUnheld(RefreshClock& clock, PaceState& pace, std::int64_t nowNs,
                   std::int64_t expectedPeriodNs);
// A refresh period measured shorter than this is no screen's (a browser without its
// frame-rate limit gives animation frames as little as 2 to 4 ms apart), or a screen's so fast
// that a frame the clock times shows within a refresh of its time all the same.
constexpr std::int64_t kFastestPacedNs = kNsPerSecond / 250;
// For a back end told of refreshes as they come, with no period to expect (a page's
// animation frames): when they come more often than the mode, faster than kFastestPacedNs
// or at no steady rate, they are no screen's refreshes (a browser without its frame-rate
// limit), and the clock keeps the refreshes from then on, at the mode's rate and in step
// with the frames so far (the pace starts afresh, as with ClockIfUnheld). True while the
// clock keeps them.
bool ClockIfNoScreen(RefreshClock& clock, PaceState& pace, std::int64_t nowNs);
// Makes the clock keep the refreshes from nowNs on, as ClockIfUnheld does: for a wait that
// failed outright.
void StartRefreshClock(RefreshClock& clock, PaceState& pace, std::int64_t nowNs);
// While the clock keeps the refreshes: the next one, a period after the last, or nowNs once
// the program has fallen more than a period behind (a late frame never brings a burst).
std::int64_t NextClockedRefresh(RefreshClock& clock, std::int64_t nowNs, std::int64_t periodNs);

}  // namespace plat
