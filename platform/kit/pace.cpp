#include "platform/kit/pace.h"

#include <algorithm>
#include <cstdlib>

namespace plat {
namespace {

// Whole refresh periods in an interval between two refreshes seen: at least one.
std::int64_t PeriodsIn(std::int64_t intervalNs, std::int64_t periodNs) {
  return std::max<std::int64_t>(1, (intervalNs + periodNs / 2) / periodNs);
}

// An interval that ends more than a quarter of a period from the whole periods it is counted
// as, as a share of all intervals: kShareOne, else 0.
std::int64_t FarFromWhole(std::int64_t intervalNs, std::int64_t periodNs) {
  const std::int64_t distance = std::llabs(intervalNs - PeriodsIn(intervalNs, periodNs) * periodNs);
  return distance > periodNs / 4 ? kShareOne : 0;
}

// The first guess of the period, from the first intervals: the one a quarter of the way up
// from the shortest, so that refreshes missed in up to three quarters of them do not count,
// and the few that came sooner than the rest, seen late once and on time the next, neither.
// Then the periods those intervals span by it.
void Guess(RefreshMeter& meter) {
  std::int64_t sorted[kMeterGuessIntervals];
  std::copy(meter.guess, meter.guess + kMeterGuessIntervals, sorted);
  std::nth_element(sorted, sorted + kMeterGuessIntervals / 4, sorted + kMeterGuessIntervals);
  const std::int64_t guess = sorted[kMeterGuessIntervals / 4];
  meter.periods = 0;
  for (std::int64_t interval : meter.guess) meter.periods += PeriodsIn(interval, guess);
}

// The mode's clock: when the next frame is due.
std::int64_t DueNs(const PaceState& state) {
  return state.originNs + state.dueFrames * kNsPerSecond / kModeRefreshHz;
}

// Moves whole seconds of the mode's clock into its origin, keeping the numbers small.
void Normalise(PaceState& state) {
  const std::int64_t seconds = state.dueFrames / kModeRefreshHz;
  state.originNs += seconds * kNsPerSecond;
  state.dueFrames -= seconds * kModeRefreshHz;
}

// A new frame at every refresh: the screen (or the program's sight of it) is no faster than
// the mode, by the refreshes seen, or until they are measured, by the platform's word.
bool EveryRefresh(const PaceState& state, std::int64_t knownPeriodNs) {
  const std::int64_t seen = MeterSeenIntervalNs(state.meter);
  return WholeRefreshesPerFrame(seen > 0 ? seen : knownPeriodNs) == 1;
}

// Frames may be held for whole numbers of refreshes when the period is one to go by: the
// platform's, until measured; measured, while the refreshes come steadily.
bool MayHoldWhole(const PaceState& state, std::int64_t knownPeriodNs) {
  return state.meter.periodNs > 0 ? MeterRegular(state.meter) : knownPeriodNs > 0;
}

// After a frame was taken with the refresh at refreshNs: when the next one is due. The next
// refresh is expected nextNs later.
void ScheduleNext(PaceState& state, std::int64_t refreshNs, std::int64_t periodNs,
                  std::int64_t nextNs, std::int64_t knownPeriodNs) {
  const bool steady = MayHoldWhole(state, knownPeriodNs);
  const int whole = steady ? WholeRefreshesPerFrame(periodNs) : 0;
  // Later than its time by half a period or more, the frame came after refreshes that were
  // missed; by more than kCatchUpNs, after a stall.
  const std::int64_t lateNs = refreshNs - DueNs(state);
  const bool stalled = lateNs > kCatchUpNs;
  // Frames making up for a late one are held for fewer refreshes than the usual, one at a
  // time: after one, the next is held for the usual number at least.
  const std::int64_t heldNs = refreshNs - state.takenNs;
  state.takenNs = refreshNs;
  state.earliestNs = 0;
  if (steady && periodNs > 0) {
    const std::int64_t usualNs =
        (whole > 0 ? whole : std::max<std::int64_t>(1, kNsPerSecond / kModeRefreshHz / periodNs)) *
        periodNs;
    if (heldNs < usualNs - periodNs / 2) state.earliestNs = refreshNs + usualNs - periodNs / 2;
  }
  if (whole > 0) {
    // Counted in the screen's own refreshes: from this one when it came at its time (or after
    // a stall), else from the frame's time, so that the next frames make up the time lost.
    const bool fromHere = lateNs < periodNs / 2 || stalled;
    state.originNs = (fromHere ? refreshNs : DueNs(state)) + whole * periodNs;
    state.dueFrames = 0;
    return;
  }
  // On the 60 Hz clock, which a late frame does not hold back: the frames after it come at
  // their own times, and so make up the time lost. After a stall the times missed are
  // skipped instead, as a real display skips a missed refresh instead of catching up: those
  // past, or nearer this refresh than the next.
  ++state.dueFrames;
  if (stalled) {
    const std::int64_t skipTo =
        (refreshNs + nextNs / 2 - state.originNs) * kModeRefreshHz / kNsPerSecond + 1;
    state.dueFrames = std::max(state.dueFrames, skipTo);
  }
  Normalise(state);
}

}  // namespace

void MeterRefresh(RefreshMeter& meter, std::int64_t refreshNs) {
  if (!meter.started) {
    meter = RefreshMeter{};
    meter.started = true;
    meter.startNs = refreshNs;
    meter.lastNs = refreshNs;
    return;
  }
  const std::int64_t interval = refreshNs - meter.lastNs;
  if (interval <= 0) return;
  meter.lastNs = refreshNs;
  if (meter.periodNs == 0) {
    meter.guess[meter.intervals++] = interval;
    if (meter.intervals < kMeterGuessIntervals) return;
    Guess(meter);
  } else {
    ++meter.intervals;
    meter.periods += PeriodsIn(interval, meter.periodNs);
    meter.farShare += (FarFromWhole(interval, meter.periodNs) - meter.farShare) / kShareAveraging;
  }
  if (meter.halfwayPeriods == 0 && meter.periods >= kMeterWindowPeriods) {
    meter.halfwayNs = refreshNs;
    meter.halfwayPeriods = meter.periods;
    meter.halfwayIntervals = meter.intervals;
  } else if (meter.periods >= 2 * kMeterWindowPeriods) {
    meter.startNs = meter.halfwayNs;
    meter.periods -= meter.halfwayPeriods;
    meter.intervals -= meter.halfwayIntervals;
    meter.halfwayNs = refreshNs;
    meter.halfwayPeriods = meter.periods;
    meter.halfwayIntervals = meter.intervals;
  }
  meter.periodNs = (meter.lastNs - meter.startNs) / meter.periods;
}

bool MeterRegular(const RefreshMeter& meter) {
  return meter.periodNs > 0 &&
         static_cast<double>(meter.farShare) < kIrregularShare * static_cast<double>(kShareOne);
}

std::int64_t MeterSeenIntervalNs(const RefreshMeter& meter) {
  return meter.periodNs > 0 ? (meter.lastNs - meter.startNs) / meter.intervals : 0;
}

std::int64_t PacePeriodNs(const PaceState& state, std::int64_t knownPeriodNs) {
  if (state.meter.periodNs > 0) return state.meter.periodNs;
  return knownPeriodNs > 0 && knownPeriodNs <= kPaceRestartNs ? knownPeriodNs : 0;
}

int WholeRefreshesPerFrame(std::int64_t periodNs) {
  if (periodNs <= 0) return 0;
  const double modePeriod = static_cast<double>(kNsPerSecond) / kModeRefreshHz;
  const double period = static_cast<double>(periodNs);
  if (period >= modePeriod * (1 - kLockTolerance)) return 1;
  const double whole = static_cast<double>(static_cast<std::int64_t>(modePeriod / period + 0.5));
  return std::abs(whole * period - modePeriod) <= kLockTolerance * modePeriod
             ? static_cast<int>(whole)
             : 0;
}

bool PaceRefresh(PaceState& state, std::int64_t refreshNs, std::int64_t knownPeriodNs) {
  if (state.started && (refreshNs < state.lastNs || refreshNs - state.lastNs > kPaceRestartNs)) {
    state = PaceState{};
  }
  if (state.started && refreshNs == state.lastNs) return false;  // the same refresh told again
  if (knownPeriodNs < 0 || knownPeriodNs > kPaceRestartNs) knownPeriodNs = 0;
  const std::int64_t interval = refreshNs - state.lastNs;
  MeterRefresh(state.meter, refreshNs);
  if (!state.started) {
    // The first frame is held as long as any other.
    state.started = true;
    state.lastNs = refreshNs;
    state.originNs = refreshNs;
    state.dueFrames = 0;
    state.takenNs = refreshNs;
    const std::int64_t period = PacePeriodNs(state, knownPeriodNs);
    ScheduleNext(state, refreshNs, period, period, knownPeriodNs);
    return false;
  }
  state.lastNs = refreshNs;
  if (EveryRefresh(state, knownPeriodNs)) {
    // Whatever the timing of each: the 60 Hz clock starts again from here.
    state.originNs = refreshNs;
    state.dueFrames = 1;
    state.takenNs = refreshNs;
    return true;
  }
  // Where the next refresh will be seen: on average as far off as the ones before; until
  // that is measured, a period of the platform's or else the last interval away.
  std::int64_t next = MeterSeenIntervalNs(state.meter);
  if (next == 0) next = PacePeriodNs(state, knownPeriodNs);
  if (next == 0) next = interval;
  // Due with the refresh nearest its time, or with the first one seen after it.
  if (refreshNs < DueNs(state) - next / 2 || refreshNs < state.earliestNs) return false;
  std::int64_t period = PacePeriodNs(state, knownPeriodNs);
  if (period == 0) period = interval;
  ScheduleNext(state, refreshNs, period, next, knownPeriodNs);
  return true;
}

void StartRefreshClock(RefreshClock& clock, PaceState& pace, std::int64_t nowNs) {
  clock.on = true;
  clock.lastNs = nowNs;
  pace = PaceState{};
}

bool ClockIfUnheld(RefreshClock& clock, PaceState& pace, std::int64_t nowNs,
                   std::int64_t expectedPeriodNs) {
  if (clock.on) return true;
  const std::int64_t measured = PacePeriodNs(pace, 0);
  if (measured == 0 || measured >= expectedPeriodNs / 2) return false;
  StartRefreshClock(clock, pace, nowNs);
  return true;
}

bool ClockIfNoScreen(RefreshClock& clock, PaceState& pace, std::int64_t nowNs) {
  if (clock.on) return true;
  const RefreshMeter& meter = pace.meter;
  const bool noScreen = meter.periodNs < kFastestPacedNs || !MeterRegular(meter);
  if (meter.intervals < 2 * kMeterGuessIntervals || !noScreen || EveryRefresh(pace, 0)) {
    return false;
  }
  // The second refresh the clock keeps comes when the next frame is due, and the pace,
  // starting afresh, takes its first frame with it: no time is lost in the change.
  const std::int64_t modePeriodNs = kNsPerSecond / kModeRefreshHz;
  StartRefreshClock(clock, pace, std::max(nowNs, DueNs(pace)) - 2 * modePeriodNs);
  return true;
}

std::int64_t NextClockedRefresh(RefreshClock& clock, std::int64_t nowNs, std::int64_t periodNs) {
  clock.lastNs += periodNs;
  if (clock.lastNs < nowNs - periodNs) clock.lastNs = nowNs;
  return clock.lastNs;
}

}  // namespace plat
