#include "platform/kit/shown.h"

namespace plat {
namespace {

bool Same(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

ShownSteps Begin(ShownState& state, const ShownSteps& steps, std::uint32_t nowMs) {
  if (steps.Any()) {
    state.settling = true;
    state.stepMs = nowMs;
    state.corrections = 0;
  }
  return steps;
}

// The steps from what is shown to what is wanted. A window coming back from the screen is
// placed only once the system has shown it as a window again: a window manager puts it where
// it had it before the screen, and would undo a place asked for earlier.
ShownSteps Apply(ShownState& state, std::uint32_t nowMs, bool placeAtOnce = false) {
  ShownSteps steps;
  if (ShownWantsScreen(state)) {
    if (state.onScreen) return steps;
    state.onScreen = true;
    state.placePending = false;
    steps.toScreen = true;
    return Begin(state, steps, nowMs);
  }
  if (!state.onScreen) return steps;
  state.onScreen = false;
  state.target = state.back;
  state.targetMaximised = state.backMaximised;
  // The size last reported may be the window's from before the screen, where the system
  // reported none meanwhile: only one reported after the steps counts.
  state.awaitingGeometry = true;
  steps.toWindow = true;
  // A maximised window is left to the system to place: it keeps the place it restores to.
  state.placePending = !state.backMaximised && !placeAtOnce;
  steps.place = !state.backMaximised && placeAtOnce;
  steps.client = state.back;
  steps.maximise = state.backMaximised;
  return Begin(state, steps, nowMs);
}

// True once the system reports the window as the steps asked for.
bool ShowsTarget(const ShownState& state) {
  if (state.onScreen) return state.reportedScreen;
  if (state.reportedScreen || state.minimised || state.awaitingGeometry || state.placePending) {
    return false;
  }
  if (state.targetMaximised) return state.maximised;
  return !state.maximised && !state.axisMaximised && Same(state.client, state.target);
}

// True while the window shows as a window and the back end's steps are not under way: what
// the system does to it then is the person's doing.
bool PersonsTurn(const ShownState& state) {
  return !state.settling && !state.onScreen && !state.reportedScreen;
}

// True while a move or resize reported is the person's.
bool PersonsWindow(const ShownState& state) {
  return PersonsTurn(state) && !state.maximised && !state.axisMaximised && !state.minimised;
}

// The person's last burst of moves and resizes, where it came just before the system said the
// window is maximised (on one axis or both), was the maximise's own doing: undone.
void UndoMaximisesBurst(ShownState& state, std::uint32_t nowMs) {
  if (nowMs - state.backMs <= kShownQuietMs) state.back = state.backBefore;
}

}  // namespace

bool ShownWantsScreen(const ShownState& state) { return state.exclusive && !state.wantsWindow; }

ShownSteps ShownStart(ShownState& state, bool wantsWindow, const Rect& firstPlace,
                      std::uint32_t nowMs) {
  state = ShownState{};
  state.wantsWindow = wantsWindow;
  state.back = firstPlace;
  state.backBefore = firstPlace;
  // As if shown on the whole screen, so that a window is placed as for a return to one.
  state.onScreen = !ShownWantsScreen(state);
  return Apply(state, nowMs, true);
}

void ShownCarried(ShownState& state, std::uint32_t nowMs) {
  if (state.settling) state.stepMs = nowMs;
}

ShownSteps ShownToggle(ShownState& state, std::uint32_t nowMs) {
  state.wantsWindow = !state.wantsWindow;
  return Apply(state, nowMs);
}

ShownSteps ShownSetExclusive(ShownState& state, bool exclusive, std::uint32_t nowMs) {
  state.exclusive = exclusive;
  return Apply(state, nowMs);
}

ShownSteps ShownNewMode(ShownState& state, const Rect& firstPlace, std::uint32_t nowMs) {
  state.back = firstPlace;
  state.backBefore = firstPlace;
  ShownSteps steps;
  if (state.onScreen || state.maximised || state.backMaximised) return steps;
  state.target = firstPlace;
  state.targetMaximised = false;
  steps.place = true;
  steps.client = firstPlace;
  return Begin(state, steps, nowMs);
}

void ShownReported(ShownState& state, const ShownReport& report, std::uint32_t nowMs) {
  state.reportMs = nowMs;
  bool geometry = false;
  const bool wasOnScreen = state.reportedScreen;
  switch (report.event) {
    case ShownEvent::kMoved:
      state.client.x = report.x;
      state.client.y = report.y;
      geometry = true;
      break;
    case ShownEvent::kResized:
      state.client.width = report.width;
      state.client.height = report.height;
      geometry = true;
      break;
    case ShownEvent::kMaximised:
      // The person's maximise: of a window shown (maximised one way or not at all), or of one
      // minimised.
      if ((PersonsTurn(state) && !state.maximised && !state.minimised) ||
          (!state.settling && state.minimised && !state.onScreen)) {
        state.backMaximised = true;
        UndoMaximisesBurst(state, nowMs);
      }
      state.maximised = true;
      state.axisMaximised = false;
      state.minimised = false;
      break;
    case ShownEvent::kAxisMaximised:
      if (PersonsWindow(state)) UndoMaximisesBurst(state, nowMs);
      state.axisMaximised = true;
      break;
    case ShownEvent::kAxisRestored:
      state.axisMaximised = false;
      break;
    case ShownEvent::kMinimised:
      state.minimised = true;
      break;
    case ShownEvent::kRestored:
      // Out of a minimised window comes the window as it was; out of a maximised one, one
      // that is not.
      if (state.minimised) {
        state.minimised = false;
      } else {
        if (!state.settling && !state.onScreen) state.backMaximised = false;
        state.maximised = false;
      }
      break;
    case ShownEvent::kScreenEntered:
      state.reportedScreen = true;
      break;
    case ShownEvent::kScreenLeft:
      state.reportedScreen = false;
      break;
  }
  if (geometry && !wasOnScreen) state.awaitingGeometry = false;
  if (geometry && PersonsWindow(state)) {
    if (nowMs - state.backMs > kShownQuietMs) state.backBefore = state.back;
    state.back = state.client;
    state.backMs = nowMs;
  }
}

ShownSettled ShownSettle(ShownState& state, std::uint32_t nowMs) {
  ShownSettled settled;
  if (!state.settling) return settled;
  const bool late = nowMs - state.stepMs >= kShownSettleMs;
  const bool quiet =
      nowMs - state.reportMs >= kShownQuietMs && nowMs - state.stepMs >= kShownQuietMs;
  // A window manager may move a window again a moment after it showed it where asked.
  if ((ShowsTarget(state) && (state.onScreen || quiet)) || late) {
    state.settling = false;
    settled.ended = true;
    // A window manager that keeps the window elsewhere has the last word: it is where the
    // person sees it, and goes back to.
    if (late && PersonsWindow(state) && state.client.width > 0 && state.client.height > 0) {
      state.back = state.client;
    }
    return settled;
  }
  if (state.placePending && !state.reportedScreen && (!state.awaitingGeometry || quiet)) {
    state.placePending = false;
    state.stepMs = nowMs;
    settled.steps.place = true;
    settled.steps.client = state.target;
    return settled;
  }
  if (quiet && !state.onScreen && !state.reportedScreen && !state.targetMaximised &&
      state.corrections < kShownMaxCorrections) {
    ++state.corrections;
    state.stepMs = nowMs;
    settled.steps.place = true;
    settled.steps.client = state.target;
  }
  return settled;
}

}  // namespace plat
