// The pace of the emulated mode on simulated screens: true refreshes at the screen's rate,
// each seen by the back end a little late (the thread wakes after the refresh), some missed
// when the program is late, and the frames the rule lets through counted refresh by refresh.
#include "platform/kit/pace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRefreshes = 10000;             // each simulated run
constexpr std::int64_t kStartNs = 123456789;  // the clock is not at 0 when the program starts
constexpr std::int64_t kMs = 1000000;
constexpr double kModePeriodNs = 1e9 / plat::kModeRefreshHz;
// 60 frames a second within half a percent.
constexpr double kRateTolerance = 0.005;

// How a back end sees the screen.
struct Sight {
  std::int64_t lateByNs;  // each refresh is seen up to this much after it happened
  bool knowsPeriod;       // the platform reports the rate, in whole hertz as SDL does
  int missEvery;          // every n-th refresh starts a run of unseen ones; 0: none
  int missRun;            // refreshes in each run
};

// What the screen showed: for each frame the refresh it came up at.
struct Shown {
  double periodNs = 0;
  std::vector<int> firstRefresh;

  int HeldFor(std::size_t frame) const { return firstRefresh[frame + 1] - firstRefresh[frame]; }
  std::size_t Frames() const { return firstRefresh.size(); }
  // Frames a second, from the first frame shown to the last.
  double Rate() const {
    return static_cast<double>(Frames() - 1) * 1e9 /
           ((firstRefresh.back() - firstRefresh.front()) * periodNs);
  }
};

// A refresh of the simulated screen as the back end sees it.
struct Seen {
  int refresh;        // which refresh, from 0
  std::int64_t atNs;  // when it is seen
};

// The refreshes of a screen of `hz` the back end sees, of the first kRefreshes.
std::vector<Seen> SeenRefreshes(double hz, const Sight& sight, unsigned seed = 1) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::int64_t> late(0, sight.lateByNs);
  std::vector<Seen> seen;
  for (int refresh = 0; refresh < kRefreshes; ++refresh) {
    if (sight.missEvery > 0 && refresh > 0 && refresh % sight.missEvery < sight.missRun) continue;
    const auto trueNs = kStartNs + static_cast<std::int64_t>(std::llround(refresh * 1e9 / hz));
    seen.push_back({refresh, trueNs + late(random)});
  }
  return seen;
}

// Runs the rule on a screen of `hz` for kRefreshes refreshes.
Shown Simulate(double hz, const Sight& sight, unsigned seed = 1) {
  plat::PaceState state;
  const std::int64_t known =
      sight.knowsPeriod ? plat::kNsPerSecond / static_cast<std::int64_t>(std::lround(hz)) : 0;
  Shown shown;
  shown.periodNs = 1e9 / hz;
  for (const Seen& seen : SeenRefreshes(hz, sight, seed)) {
    // A frame the rule lets through shows from the next refresh on.
    if (plat::PaceRefresh(state, seen.atNs, known)) shown.firstRefresh.push_back(seen.refresh + 1);
  }
  return shown;
}

// The intervals between the animation frames of a browser without its frame-rate limit, as
// recorded (pace_data/browser_unlimited.txt); none when the file cannot be read.
std::vector<std::int64_t> RecordedBrowserIntervals() {
  std::ifstream in(FFX_PACE_DATA "/browser_unlimited.txt");
  std::vector<std::int64_t> intervals;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] != '#') intervals.push_back(std::stoll(line) * 1000);
  }
  return intervals;
}

// 600 frames taken in every 10 s, within half a percent, of frames taken at these times.
void ExpectSixtyEveryTenSeconds(const std::vector<std::int64_t>& taken) {
  const std::int64_t window = 10 * plat::kNsPerSecond;
  const double expected = 10.0 * plat::kModeRefreshHz;
  ASSERT_GT(taken.back() - taken.front(), 2 * window);
  for (std::size_t first = 0; taken[first] + window <= taken.back(); ++first) {
    const auto frames = std::lower_bound(taken.begin(), taken.end(), taken[first] + window) -
                        (taken.begin() + static_cast<std::ptrdiff_t>(first));
    ASSERT_NEAR(static_cast<double>(frames), expected, expected * kRateTolerance)
        << "in the 10 s from frame " << first;
  }
}

// No drift: each frame taken within withinNs of its time on the 60 Hz clock from kStartNs.
void ExpectNoDrift(const std::vector<std::int64_t>& taken, std::int64_t withinNs) {
  for (std::size_t frame = 0; frame < taken.size(); ++frame) {
    const double off = static_cast<double>(taken[frame] - kStartNs) -
                       static_cast<double>(frame + 1) * kModePeriodNs;
    ASSERT_LE(std::abs(off), static_cast<double>(withinNs))
        << "frame " << frame << " " << off / kMs << " ms off its time";
  }
}

// What the program's readout shows at each of its measurements, from flips at these times,
// counted as the display module counts them from the first: the flips since the last
// measurement over the milliseconds since, measured with the first flip more than a second
// after it. Those made from fromNs on.
std::vector<double> Readouts(const std::vector<std::int64_t>& flipsNs, std::int64_t fromNs) {
  std::vector<double> readouts;
  std::int64_t startMs = flipsNs.front() / kMs;
  int flips = 0;
  for (std::size_t flip = 1; flip < flipsNs.size(); ++flip) {
    const std::int64_t flipNs = flipsNs[flip];
    ++flips;
    const std::int64_t nowMs = flipNs / kMs;
    if (nowMs - startMs <= 1000) continue;
    if (flipNs >= fromNs) readouts.push_back(flips * 1000.0 / static_cast<double>(nowMs - startMs));
    flips = 0;
    startMs = nowMs;
  }
  return readouts;
}

// The page on the recorded browser for `seconds`, as its back end runs: the animation frames
// until the clock takes over from them, then the refreshes the clock keeps, slept to. The
// refreshes the frames are taken with.
std::vector<std::int64_t> PageOnRecordedBrowser(const std::vector<std::int64_t>& recorded,
                                                int seconds, plat::RefreshClock& clock) {
  const std::int64_t period = plat::kNsPerSecond / plat::kModeRefreshHz;
  plat::PaceState pace;
  std::vector<std::int64_t> taken;
  std::int64_t now = kStartNs;
  for (std::size_t frame = 0; now - kStartNs < seconds * plat::kNsPerSecond; ++frame) {
    if (clock.on) {
      now = plat::NextClockedRefresh(clock, now, period);
    } else if (frame > 0) {
      now += recorded[(frame - 1) % recorded.size()];
    }
    if (plat::PaceRefresh(pace, now, clock.on ? period : 0)) taken.push_back(now);
    plat::ClockIfNoScreen(clock, pace, now);
  }
  return taken;
}

struct ScreenCase {
  double hz;
  int heldFor;  // refreshes every frame is held for; 0 where it varies
};

// Sights a back end may have: steady, late by up to a millisecond (more than a quarter of a
// 240 Hz period), with and without the platform's rate.
const Sight kSights[] = {
    {0, true, 0, 0},
    {0, false, 0, 0},
    {1 * kMs, true, 0, 0},
    {1 * kMs, false, 0, 0},
};

TEST(PaceRefresh, HoldsSixtyFramesASecondOnEveryScreen) {
  const ScreenCase cases[] = {
      {59.94, 1}, {60, 1}, {75, 0}, {119.88, 2}, {120, 2}, {144, 0}, {165, 0}, {180, 3}, {240, 4},
  };
  for (const ScreenCase& screen : cases) {
    for (const Sight& sight : kSights) {
      SCOPED_TRACE(testing::Message()
                   << screen.hz << " Hz, seen up to " << sight.lateByNs << " ns late, rate "
                   << (sight.knowsPeriod ? "" : "not ") << "reported");
      const Shown shown = Simulate(screen.hz, sight);
      EXPECT_NEAR(shown.Rate(), plat::kModeRefreshHz, plat::kModeRefreshHz * kRateTolerance);

      // Each frame is held for the same number of refreshes on whole multiples, and for the
      // two whole numbers nearest the ratio elsewhere (the first frames while the period is
      // not yet measured aside, where the rate is not reported).
      const double ratio = kModePeriodNs / shown.periodNs;
      const std::size_t settled = sight.knowsPeriod ? 0 : plat::kMeterGuessIntervals;
      for (std::size_t frame = settled; frame + 1 < shown.Frames(); ++frame) {
        const int held = shown.HeldFor(frame);
        if (screen.heldFor > 0) {
          ASSERT_EQ(held, screen.heldFor) << "frame " << frame;
        } else {
          ASSERT_TRUE(held == std::floor(ratio) || held == std::ceil(ratio))
              << "frame " << frame << " held for " << held << " refreshes";
        }
      }

      // No drift: where the rate is not a whole multiple, each frame is let through at the
      // refresh nearest its time on a 60 Hz clock started by the first refresh (as near as
      // the refreshes are seen).
      if (screen.heldFor == 0) {
        const double within = shown.periodNs / 2 + static_cast<double>(sight.lateByNs) + 1;
        for (std::size_t frame = 0; frame < shown.Frames(); ++frame) {
          const double at = (shown.firstRefresh[frame] - 1) * shown.periodNs;
          ASSERT_LE(std::abs(at - static_cast<double>(frame + 1) * kModePeriodNs), within)
              << "frame " << frame;
        }
      }
    }
  }
}

TEST(PaceRefresh, ShowsANewFrameAtEveryRefreshOfAScreenSlowerThanTheMode) {
  // A screen slower than the mode: every refresh shows a new frame, so the program composes
  // none that is not shown; also where refreshes come (or are seen) up to half a period off
  // their time, as a compositor on a busy machine gives them.
  struct SlowCase {
    double hz;
    int missEvery, missRun;  // as in Sight
  };
  const SlowCase cases[] = {{30, 0, 0}, {50, 0, 0}, {59.94, 0, 0}, {60, 0, 0}, {60, 7, 1}};
  for (const SlowCase& c : cases) {
    for (const std::int64_t lateBy : {std::int64_t{0}, 1 * kMs, 8 * kMs}) {
      for (const bool knowsPeriod : {true, false}) {
        SCOPED_TRACE(testing::Message()
                     << c.hz << " Hz, " << c.missRun << " missed every " << c.missEvery
                     << ", seen up to " << lateBy << " ns late, rate "
                     << (knowsPeriod ? "" : "not ") << "reported");
        const Shown shown = Simulate(c.hz, Sight{lateBy, knowsPeriod, c.missEvery, c.missRun});
        // Once the refreshes are measured where the rate is not reported (or is another).
        std::size_t frame = knowsPeriod && c.missEvery == 0 ? 0 : 2 * plat::kMeterGuessIntervals;
        for (; frame + 1 < shown.Frames(); ++frame) {
          const int seenAfter = shown.firstRefresh[frame + 1] - 1;
          const bool seen = c.missEvery == 0 || seenAfter % c.missEvery >= c.missRun;
          ASSERT_TRUE(seen) << "frame " << frame;
          int unseen = 0;
          for (int r = shown.firstRefresh[frame]; r < seenAfter; ++r) {
            unseen += c.missEvery > 0 && r % c.missEvery < c.missRun ? 1 : 0;
          }
          ASSERT_EQ(shown.HeldFor(frame), 1 + unseen) << "frame " << frame;
        }
      }
    }
  }
}

TEST(PaceRefresh, MissedRefreshesNeitherBurstNorDrift) {
  // The program is late now and then: a slow frame misses two refreshes, a stall the
  // refreshes of a tenth of a second (six frames). The frame on the screen stays up through
  // them, and the frames after it are due at their own times, never in a burst.
  struct MissCase {
    std::int64_t lateByNs;
    bool knowsPeriod;
    int missEvery;
    bool stall;  // a stall, longer than the pace makes up for, else a slow frame
  };
  const MissCase cases[] = {
      {0, true, 97, false},
      {1 * kMs, false, 97, false},
      {0, true, 500, true},
      {1 * kMs, false, 500, true},
  };
  for (double hz : {60.0, 75.0, 120.0, 144.0, 165.0, 240.0}) {
    for (const MissCase& c : cases) {
      const int missRun = c.stall ? static_cast<int>(std::lround(hz / 10)) : 2;
      const Sight sight{c.lateByNs, c.knowsPeriod, c.missEvery, missRun};
      SCOPED_TRACE(testing::Message() << hz << " Hz, seen up to " << sight.lateByNs << " ns late, "
                                      << sight.missRun << " missed every " << sight.missEvery);
      const Shown shown = Simulate(hz, sight);
      const int usual = static_cast<int>(std::floor(kModePeriodNs / shown.periodNs));
      for (std::size_t frame = plat::kMeterGuessIntervals; frame + 2 < shown.Frames(); ++frame) {
        ASSERT_FALSE(shown.HeldFor(frame) < usual && shown.HeldFor(frame + 1) < usual)
            << "frames " << frame << " and " << frame + 1 << " both held for less than " << usual
            << " refreshes";
      }
      if (hz > plat::kModeRefreshHz && !c.stall) {
        // Refreshes still come more often than frames: the time a slow frame lost is made
        // up, and every frame comes at the refresh nearest its time on the 60 Hz clock, or at
        // most the refreshes missed after it (once the period is measured, where the rate is
        // not reported).
        EXPECT_NEAR(shown.Rate(), plat::kModeRefreshHz, plat::kModeRefreshHz * kRateTolerance);
        const double seenLate = static_cast<double>(sight.lateByNs) + 1;
        const double early = shown.periodNs / 2 + seenLate;
        const double late = (sight.missRun + 0.5) * shown.periodNs + seenLate;
        const std::size_t settled = sight.knowsPeriod ? 0 : plat::kMeterGuessIntervals;
        for (std::size_t frame = settled; frame < shown.Frames(); ++frame) {
          const double off = (shown.firstRefresh[frame] - 1) * shown.periodNs -
                             static_cast<double>(frame + 1) * kModePeriodNs;
          ASSERT_TRUE(off >= -early && off <= late)
              << "frame " << frame << " " << off / kMs << " ms off its time";
        }
        continue;
      }
      // Frames are lost with the refreshes missed in a stall, and on a screen no faster than
      // the mode: one for each period of the mode in them, give or take one for each run.
      const double missedShare = static_cast<double>(sight.missRun) / sight.missEvery;
      const double onePerRun =
          static_cast<double>(shown.periodNs) / kModePeriodNs / sight.missEvery;
      const double lost = 1 - shown.Rate() / plat::kModeRefreshHz;
      EXPECT_GE(lost, missedShare - onePerRun - kRateTolerance);
      EXPECT_LE(lost, missedShare + onePerRun + kRateTolerance);
    }
  }
}

TEST(PaceRefresh, KeepsTheAverageWhereRefreshesComeAtNoSteadyRate) {
  // A browser without its frame-rate limit: animation frames 1.5 to 4 ms apart.
  std::mt19937 random(7);
  std::uniform_int_distribution<std::int64_t> gap(3 * kMs / 2, 4 * kMs);
  plat::PaceState state;
  std::int64_t now = kStartNs;
  std::vector<std::int64_t> taken;
  while (now - kStartNs < 60 * plat::kNsPerSecond) {
    if (plat::PaceRefresh(state, now, 0)) taken.push_back(now);
    now += gap(random);
  }
  EXPECT_FALSE(plat::MeterRegular(state.meter));
  const double seconds = static_cast<double>(taken.back() - taken.front()) / 1e9;
  EXPECT_NEAR(static_cast<double>(taken.size() - 1) / seconds, plat::kModeRefreshHz,
              plat::kModeRefreshHz * kRateTolerance);
  for (std::size_t frame = 0; frame < taken.size(); ++frame) {
    // Each within the longest gap of its time on the 60 Hz clock.
    const double at = static_cast<double>(taken[frame] - kStartNs);
    ASSERT_LE(std::abs(at - static_cast<double>(frame + 1) * kModePeriodNs), 4 * kMs)
        << "frame " << frame;
  }
}

TEST(PaceRefresh, KeepsSixtyFramesASecondOnARecordedBrowserWithoutItsLimit) {
  // The browser's animation frames as recorded, played over and over for kRefreshes, and
  // with slow frames of the program's: each makes the next refreshes come unseen.
  const std::vector<std::int64_t> recorded = RecordedBrowserIntervals();
  ASSERT_GT(recorded.size(), 1000u) << "cannot read " FFX_PACE_DATA "/browser_unlimited.txt";
  struct SlowCase {
    int slowEvery;  // every n-th frame taken is slow; 0: none
    int unseen;     // refreshes it keeps from being seen
  };
  const SlowCase cases[] = {{0, 0}, {50, 1}, {30, 2}, {7, 1}};
  for (const SlowCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "every " << c.slowEvery << "th frame slow, " << c.unseen
                                    << " refreshes unseen");
    plat::PaceState state;
    std::vector<std::int64_t> taken;
    std::int64_t now = kStartNs;
    std::int64_t seen = kStartNs;
    std::int64_t longest = 0;  // the longest interval between refreshes seen
    int unseen = 0;
    for (int refresh = 0; refresh < kRefreshes; now += recorded[refresh++ % recorded.size()]) {
      if (unseen > 0) {
        --unseen;
        continue;
      }
      longest = std::max(longest, now - seen);
      seen = now;
      if (!plat::PaceRefresh(state, now, 0)) continue;
      taken.push_back(now);
      if (c.slowEvery > 0 && taken.size() % c.slowEvery == 0) unseen = c.unseen;
    }
    ExpectSixtyEveryTenSeconds(taken);
    ExpectNoDrift(taken, longest);
  }
}

TEST(PaceRefresh, TheReadoutShowsSixtyOnceSettled) {
  // The program's readout, "%3.1f fps", shows 59.5 to 60.5 where flips come at most a few
  // milliseconds off their times: on screens that hold each frame for whole refreshes, on
  // those of more than 120 Hz, and on the page without its browser's frame-rate limit once
  // the clock keeps its refreshes. (A 75 Hz screen's frames come up to 6.7 ms off, and a
  // second of them can read 59.4.)
  const auto expectSixty = [](const std::vector<double>& readouts) {
    ASSERT_FALSE(readouts.empty());
    for (double readout : readouts) {
      ASSERT_GE(readout, 59.45) << "shown as " << readout;
      ASSERT_LT(readout, 60.55) << "shown as " << readout;
    }
  };
  for (double hz : {60.0, 120.0, 144.0, 165.0, 240.0}) {
    for (const Sight& sight : kSights) {
      SCOPED_TRACE(testing::Message() << hz << " Hz, seen up to " << sight.lateByNs << " ns late");
      const Shown shown = Simulate(hz, sight);
      std::vector<std::int64_t> flips;
      for (int first : shown.firstRefresh) {
        flips.push_back(kStartNs + std::llround((first - 1) * shown.periodNs) + sight.lateByNs);
      }
      expectSixty(Readouts(flips, flips.front() + plat::kNsPerSecond));
    }
  }
  plat::RefreshClock clock;
  const std::vector<std::int64_t> page =
      PageOnRecordedBrowser(RecordedBrowserIntervals(), 30, clock);
  SCOPED_TRACE("the page on the recorded browser");
  expectSixty(Readouts(page, kStartNs + 10 * plat::kNsPerSecond));
}

TEST(PaceRefresh, StartsAfreshAfterAPause) {
  plat::PaceState state;
  const std::int64_t period = plat::kNsPerSecond / 120;
  std::int64_t now = kStartNs;
  for (int i = 0; i < 1001; ++i, now += period) plat::PaceRefresh(state, now, period);
  // Two seconds with no frames; then a 60 Hz screen (the window went to another one). The
  // first frame after the pause is held as long as the ones after it, and each for one
  // refresh of the new screen, its rate not yet reported.
  now += 2 * plat::kNsPerSecond;
  const std::int64_t newPeriod = plat::kNsPerSecond / 60;
  std::vector<bool> due;
  for (int i = 0; i < 40; ++i, now += newPeriod) due.push_back(plat::PaceRefresh(state, now, 0));
  EXPECT_FALSE(due[0]);
  for (std::size_t i = 1; i < due.size(); ++i) EXPECT_TRUE(due[i]) << "refresh " << i;
  EXPECT_NEAR(static_cast<double>(plat::PacePeriodNs(state, 0)), newPeriod, newPeriod * 0.001);
}

TEST(PaceRefresh, AClockGoingBackStartsAfresh) {
  plat::PaceState state;
  const std::int64_t period = plat::kNsPerSecond / 120;
  for (int i = 0; i < 100; ++i) plat::PaceRefresh(state, kStartNs + i * period, period);
  EXPECT_FALSE(plat::PaceRefresh(state, kStartNs, period));
  EXPECT_FALSE(plat::PaceRefresh(state, kStartNs + period, period));
  EXPECT_TRUE(plat::PaceRefresh(state, kStartNs + 2 * period, period));
}

TEST(PaceRefresh, ARefreshToldTwiceIsOneRefresh) {
  plat::PaceState state;
  const std::int64_t period = plat::kNsPerSecond / 60;
  int due = 0;
  for (int i = 0; i < 100; ++i) {
    for (int told = 0; told < 2; ++told) due += plat::PaceRefresh(state, kStartNs + i * period, 0);
  }
  EXPECT_EQ(due, 99);
}

struct MeterCase {
  double hz;
  std::int64_t lateByNs;
  int missEvery;  // every n-th refresh unseen; 0: none
};

TEST(MeterRefresh, MeasuresThePeriodOfTheRefreshesSeen) {
  const MeterCase cases[] = {
      {60, 0, 0},        {59.94, 1 * kMs, 0}, {144, 1 * kMs, 0}, {144, 1 * kMs, 10},
      {240, 1 * kMs, 3}, {165, 0, 7},         {50, 2 * kMs, 5},
  };
  for (const MeterCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hz << " Hz, late by up to " << c.lateByNs
                                    << " ns, missing every " << c.missEvery);
    std::mt19937 random(3);
    std::uniform_int_distribution<std::int64_t> late(0, c.lateByNs);
    const double period = 1e9 / c.hz;
    plat::RefreshMeter meter;
    for (int refresh = 0; refresh < 3000; ++refresh) {
      if (c.missEvery > 0 && refresh % c.missEvery == 1) continue;
      plat::MeterRefresh(meter, kStartNs + std::llround(refresh * period) + late(random));
      if (refresh == plat::kMeterGuessIntervals * 2) {
        // The first guess, from the median interval.
        EXPECT_NEAR(static_cast<double>(meter.periodNs), period, period * 0.02);
      }
    }
    // Within a thousandth once the window has filled.
    EXPECT_NEAR(static_cast<double>(meter.periodNs), period, period * 0.001);
    EXPECT_TRUE(plat::MeterRegular(meter));
  }
}

TEST(WholeRefreshesPerFrame, HoldsFramesForWholeRefreshesOnlyNearWholeMultiples) {
  const ScreenCase cases[] = {
      {30, 1},  {50, 1},  {59.94, 1}, {60, 1},  {60.5, 1}, {61, 0},  {62, 0},
      {75, 0},  {90, 0},  {100, 0},   {119, 2}, {120, 2},  {121, 2}, {122, 0},
      {144, 0}, {165, 0}, {180, 3},   {240, 4}, {360, 6},
  };
  for (const ScreenCase& c : cases) {
    const auto period = static_cast<std::int64_t>(std::llround(1e9 / c.hz));
    EXPECT_EQ(plat::WholeRefreshesPerFrame(period), c.heldFor) << c.hz << " Hz";
  }
  EXPECT_EQ(plat::WholeRefreshesPerFrame(0), 0);
}

// A back end whose waits for the refresh hold keeps to them; one whose waits come back at
// once goes over to the clock, which keeps one period between refreshes and, behind by more
// than a period, starts again from the present instead of bursting.
TEST(RefreshClock, TakesOverOnlyWhereTheWaitDoesNotHold) {
  const std::int64_t period = plat::kNsPerSecond / 60;
  struct Case {
    const char* name;
    std::int64_t waitNs;      // how long each wait for the refresh took
    std::int64_t expectedNs;  // the period the screen reports
    bool clocked;             // the clock keeps the refreshes by the end
  };
  const std::int64_t fast = plat::kNsPerSecond / 144;
  const Case cases[] = {
      {"held at 60 Hz", period, period, false},
      {"held at 144 Hz", fast, fast, false},
      {"back at once", 50000, period, true},
      {"back at once on a 144 Hz screen", 50000, fast, true},
  };
  for (const Case& c : cases) {
    plat::PaceState pace;
    plat::RefreshClock clock;
    std::int64_t now = kStartNs;
    for (int wait = 0; wait < 200 && !clock.on; ++wait) {
      now += c.waitNs;
      if (!plat::ClockIfUnheld(clock, pace, now, c.expectedNs)) {
        plat::PaceRefresh(pace, now, c.expectedNs);
      }
    }
    EXPECT_EQ(clock.on, c.clocked) << c.name;
    if (clock.on) {
      EXPECT_EQ(clock.lastNs, now) << c.name;
      EXPECT_EQ(plat::PacePeriodNs(pace, 0), 0) << c.name << ": the pace starts afresh";
    }
  }
}

// A page told of refreshes by its animation frames hands them over to the clock where they
// are no screen's, as a browser without its frame-rate limit gives them: a few milliseconds
// apart, or at no steady rate; never where they are a screen's of up to 240 Hz, however late
// each is seen or however many are missed.
TEST(RefreshClock, TakesOverFromAnimationFramesThatAreNoScreens) {
  // Refreshes told, as the page's back end tells them, until the clock takes over; -1: never.
  const auto toldBeforeTheClock = [](const std::vector<std::int64_t>& times) {
    plat::PaceState pace;
    plat::RefreshClock clock;
    for (std::size_t told = 0; told < times.size(); ++told) {
      plat::PaceRefresh(pace, times[told], 0);
      if (plat::ClockIfNoScreen(clock, pace, times[told])) return static_cast<int>(told);
    }
    return -1;
  };

  const std::vector<std::int64_t> recorded = RecordedBrowserIntervals();
  ASSERT_FALSE(recorded.empty()) << "cannot read " FFX_PACE_DATA "/browser_unlimited.txt";
  std::vector<std::int64_t> browser{kStartNs};
  for (std::int64_t interval : recorded) browser.push_back(browser.back() + interval);
  // The recorded browser; one whose frames come 3 ms after one that drew and 17 ms after one
  // that did not, in turn, as steadily as a screen's refreshes with some missed; and one on a
  // slower machine, its frames 5 to 12 ms apart.
  std::vector<std::int64_t> steadier{kStartNs};
  std::vector<std::int64_t> slower{kStartNs};
  std::mt19937 random(5);
  std::uniform_int_distribution<std::int64_t> off(-300000, 300000);
  std::uniform_int_distribution<std::int64_t> gap(5 * kMs, 12 * kMs);
  for (int frame = 0; frame < 1000; ++frame) {
    steadier.push_back(steadier.back() + (frame % 2 == 0 ? 2900000 : 17300000) + off(random));
    slower.push_back(slower.back() + gap(random));
  }
  for (const auto* frames : {&browser, &steadier, &slower}) {
    const int told = toldBeforeTheClock(*frames);
    EXPECT_GE(told, 0) << "a browser's frames kept as a screen's refreshes";
    EXPECT_LT(told, plat::kModeRefreshHz)
        << "the clock takes over only after " << told << " frames";
  }

  // As the page does: the frames keep their 60 a second, and their times, through the change.
  plat::RefreshClock clock;
  const std::vector<std::int64_t> taken = PageOnRecordedBrowser(recorded, 30, clock);
  ASSERT_TRUE(clock.on);
  ExpectSixtyEveryTenSeconds(taken);
  ExpectNoDrift(taken, *std::max_element(recorded.begin(), recorded.end()));

  struct ScreenSight {
    double hz;
    Sight sight;
  };
  const ScreenSight screens[] = {
      {60, {0, false, 0, 0}},        {60, {8 * kMs, false, 0, 0}}, {144, {1 * kMs, false, 0, 0}},
      {144, {0, false, 97, 2}},      {75, {3 * kMs, false, 0, 0}}, {240, {1 * kMs, false, 7, 1}},
      {165, {1 * kMs, false, 0, 0}}, {50, {2 * kMs, false, 5, 1}},
  };
  for (const ScreenSight& screen : screens) {
    std::vector<std::int64_t> times;
    for (const Seen& seen : SeenRefreshes(screen.hz, screen.sight)) times.push_back(seen.atNs);
    EXPECT_EQ(toldBeforeTheClock(times), -1)
        << screen.hz << " Hz, seen up to " << screen.sight.lateByNs << " ns late, "
        << screen.sight.missRun << " missed every " << screen.sight.missEvery;
  }
}

TEST(RefreshClock, KeepsOnePeriodBetweenRefreshesAndNeverBursts) {
  const std::int64_t period = plat::kNsPerSecond / 60;
  plat::PaceState pace;
  plat::RefreshClock clock;
  plat::StartRefreshClock(clock, pace, kStartNs);
  EXPECT_EQ(plat::NextClockedRefresh(clock, kStartNs + 1000, period), kStartNs + period);
  EXPECT_EQ(plat::NextClockedRefresh(clock, kStartNs + period, period), kStartNs + 2 * period);
  // Late by less than a period: the next refresh is still on the grid, already past.
  EXPECT_EQ(plat::NextClockedRefresh(clock, kStartNs + 3 * period + period / 2, period),
            kStartNs + 3 * period);
  // Late by several: no string of refreshes in the past, the grid starts at the present.
  const std::int64_t late = kStartNs + 10 * period;
  EXPECT_EQ(plat::NextClockedRefresh(clock, late, period), late);
  EXPECT_EQ(plat::NextClockedRefresh(clock, late, period), late + period);
}

}  // namespace
