#include "platform/kit/pace.h"

namespace plat {

std::int64_t PaceAfterPresent(PaceState& state, std::int64_t nowNs, std::int64_t periodNs) {
  const std::int64_t previous = state.lastReturnNs;
  state.lastReturnNs = nowNs;
  if (periodNs <= 0) return -1;

  if (previous >= 0 && nowNs - previous > kPacingResetNs) {
    state.pacing = false;
    state.quickInRow = 0;
    return -1;
  }

  if (!state.pacing) {
    const bool quick = previous >= 0 && nowNs - previous < periodNs / 2;
    state.quickInRow = quick ? state.quickInRow + 1 : 0;
    if (state.quickInRow < kQuickPresentsBeforePacing) return -1;
    state.pacing = true;
    state.gridNs = nowNs;
  }

  // Moving the grid's origin to the deadline returned keeps the numbers small.
  const std::int64_t periodsAhead =
      nowNs >= state.gridNs ? (nowNs - state.gridNs) / periodNs + 1 : 0;
  state.gridNs += periodsAhead * periodNs;
  return state.gridNs;
}

}  // namespace plat
