// Present pacing against a simulated clock: frames that vsync already holds back, frames
// that come back at once, late frames and pauses.
#include "platform/kit/pace.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr std::int64_t kPeriod = 16666667;  // 60 Hz
constexpr std::int64_t kMs = 1000000;

// Runs a loop of frames: each takes `work` after the previous wake-up (or return), the
// present holds until the next vsync when `vsync` is set, and sleeps wake `lateBy` after
// the deadline asked for. Returns the deadlines asked for, -1 where none.
struct PacedLoop {
  std::int64_t now = 5 * kMs;
  plat::PaceState state;
  std::vector<std::int64_t> wakes;

  void Frames(int count, std::int64_t work, bool vsync, std::int64_t lateBy = 0) {
    for (int i = 0; i < count; ++i) {
      now += work;
      if (vsync) now = (now / kPeriod + 1) * kPeriod;
      const std::int64_t wake = plat::PaceAfterPresent(state, now, kPeriod);
      wakes.push_back(wake);
      if (wake >= 0) {
        EXPECT_GT(wake, now);
        now = wake + lateBy;
      }
    }
  }
  int Sleeps() const {
    int n = 0;
    for (std::int64_t w : wakes) n += w >= 0 ? 1 : 0;
    return n;
  }
};

TEST(PaceAfterPresent, LeavesPresentsThatVsyncHoldsAlone) {
  PacedLoop run;
  run.Frames(300, 2 * kMs, /*vsync=*/true);
  EXPECT_EQ(run.Sleeps(), 0);
}

TEST(PaceAfterPresent, LeavesAloneAFewQuickPresentsWhileADriverFillsItsQueue) {
  PacedLoop run;
  run.Frames(plat::kQuickPresentsBeforePacing - 1, kMs / 2, /*vsync=*/false);
  run.Frames(300, 2 * kMs, /*vsync=*/true);
  EXPECT_EQ(run.Sleeps(), 0);
}

TEST(PaceAfterPresent, HoldsUnpacedPresentsToTheRefreshWithoutDrift) {
  PacedLoop run;
  // Wake-ups come 0.3 ms late and each frame takes 1 ms: neither may shift the deadlines.
  run.Frames(600, kMs, /*vsync=*/false, /*lateBy=*/3 * kMs / 10);
  std::vector<std::int64_t> paced;
  for (std::int64_t w : run.wakes) {
    if (w >= 0) paced.push_back(w);
  }
  // Pacing starts after the quick presents that prove it is needed, and never stops.
  ASSERT_EQ(paced.size(), run.wakes.size() - plat::kQuickPresentsBeforePacing);
  for (std::size_t i = 1; i < paced.size(); ++i) {
    ASSERT_EQ(paced[i] - paced[i - 1], kPeriod) << "frame " << i;
  }
  EXPECT_EQ(paced.back() - paced.front(), static_cast<std::int64_t>(paced.size() - 1) * kPeriod);
}

TEST(PaceAfterPresent, ALateFrameSkipsDeadlinesInsteadOfBursting) {
  PacedLoop run;
  run.Frames(plat::kQuickPresentsBeforePacing + 5, kMs, /*vsync=*/false);
  const std::int64_t lastWake = run.wakes.back();
  // One frame takes two and a half periods.
  run.Frames(1, 5 * kPeriod / 2, /*vsync=*/false);
  const std::int64_t afterSlow = run.wakes.back();
  EXPECT_EQ(afterSlow, lastWake + 3 * kPeriod);  // the next deadline on the same grid
  run.Frames(5, kMs, /*vsync=*/false);
  for (std::size_t i = run.wakes.size() - 5; i < run.wakes.size(); ++i) {
    EXPECT_EQ(run.wakes[i] - run.wakes[i - 1], kPeriod);
  }
}

TEST(PaceAfterPresent, DecidesAfreshAfterAPause) {
  PacedLoop run;
  run.Frames(plat::kQuickPresentsBeforePacing + 3, kMs, /*vsync=*/false);
  ASSERT_GE(run.wakes.back(), 0);
  run.now += 2 * plat::kPacingResetNs;  // the program drew nothing for two seconds
  run.wakes.clear();
  // Vsync holds the presents now: no pacing of ours must be left over.
  run.Frames(100, 2 * kMs, /*vsync=*/true);
  EXPECT_EQ(run.Sleeps(), 0);
}

TEST(PaceAfterPresent, NoPeriodMeansNoPacing) {
  plat::PaceState state;
  for (int i = 0; i < 50; ++i) EXPECT_EQ(plat::PaceAfterPresent(state, i * kMs, 0), -1);
}

}  // namespace
