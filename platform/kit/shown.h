// Whether the person sees the program's window or the whole screen, and where the window goes
// back to: one rule for every back end. A back end tells it what the person asked for, what
// the program holds and what its system did to the window; it answers with the steps the back
// end carries out, in the order of ShownSteps' fields. While the back end's own steps are
// under way (settling), what the system reports of the window is taken as their doing, never
// as the person's move or resize.
#pragma once

#include <cstdint>

#include "platform/kit/rect.h"

namespace plat {

// Milliseconds after its last step that a switch counts as settled even where the system
// never reported the place asked for (a window manager that keeps the window elsewhere).
constexpr std::uint32_t kShownSettleMs = 1000;
// Times the place is asked for again while settling, where the system put the window elsewhere
// and then reported nothing for kShownQuietMs.
constexpr int kShownMaxCorrections = 2;
constexpr std::uint32_t kShownQuietMs = 150;

// What a back end's system did to the window.
enum class ShownEvent {
  kMoved,          // its client area's top-left pixel is now at (x, y) on the desktop
  kResized,        // its client area is now width x height
  kMaximised,      // maximised
  kAxisMaximised,  // maximised across or down only (a window manager may maximise one axis
                   // at a time: a person's maximise, on a slow desktop, first shows as this)
  kAxisRestored,   // no longer maximised across or down only
  kMinimised,      // minimised
  kRestored,       // neither maximised nor minimised any more
  kScreenEntered,  // it covers the whole screen
  kScreenLeft,     // it is an ordinary window again
};

struct ShownReport {
  ShownEvent event = ShownEvent::kMoved;
  int x = 0;  // kMoved
  int y = 0;
  int width = 0;  // kResized
  int height = 0;
};

// What a back end does, in this order; nothing where every field is false.
struct ShownSteps {
  bool toScreen = false;  // make the window cover the whole screen
  bool toWindow = false;  // make it an ordinary, framed, resizable window again
  bool place = false;     // put its client area at `client`, of that size
  Rect client;
  bool maximise = false;  // maximise it, where the system keeps the place it restores to

  bool Any() const { return toScreen || toWindow || place || maximise; }
};

struct ShownState {
  bool wantsWindow = false;       // the person's wish: a window (--window, flipped by the keys)
  bool exclusive = true;          // the program holds the exclusive mode, as from its start
  bool onScreen = false;          // the window covers the whole screen, as the steps last made it
  bool reportedScreen = false;    // the system last reported the window on the whole screen
  bool maximised = false;         // as the system last reported
  bool axisMaximised = false;     // maximised across or down only, as the system last reported
  bool minimised = false;         // as the system last reported
  Rect client;                    // the client area as the system last reported it
  Rect back;                      // the client area the window returns to; empty before it is known
  Rect backBefore;                // `back` before the person's last burst of moves and resizes
  std::uint32_t backMs = 0;       // when `back` last took the person's move or resize
  bool backMaximised = false;     // the window returns maximised
  bool settling = false;          // the back end's steps are under way
  std::uint32_t stepMs = 0;       // when the last steps were given
  std::uint32_t reportMs = 0;     // when the system last reported anything
  Rect target;                    // the client area the steps asked for, in a window
  bool targetMaximised = false;   // the steps asked for a maximised window
  bool awaitingGeometry = false;  // no place or size reported since the window left the screen
  bool placePending = false;      // the window is placed once the system shows it as one again
  int corrections = 0;            // places asked for again while settling
};

// What ShownSettle found.
struct ShownSettled {
  bool ended = false;  // settling ended now: a back end reports what it held back meanwhile
  ShownSteps steps;    // the window placed once it shows as one again, or placed again
};

// The whole screen while the program holds the exclusive mode and the person has not asked for
// a window.
bool ShownWantsScreen(const ShownState& state);

// The first steps, for a window just made: `firstPlace` is where a window for the mode goes.
ShownSteps ShownStart(ShownState& state, bool wantsWindow, const Rect& firstPlace,
                      std::uint32_t nowMs);
// The back end has carried out the last steps: settling's time counts from now, as carrying
// them out can take a while (a window made, a window manager waited for).
void ShownCarried(ShownState& state, std::uint32_t nowMs);
// The person's switch between the window and the whole screen.
ShownSteps ShownToggle(ShownState& state, std::uint32_t nowMs);
// The program takes or gives back the exclusive mode.
ShownSteps ShownSetExclusive(ShownState& state, bool exclusive, std::uint32_t nowMs);
// The program set another mode, whose window goes at `firstPlace`: a window shown is placed
// there, one on the whole screen returns there.
ShownSteps ShownNewMode(ShownState& state, const Rect& firstPlace, std::uint32_t nowMs);
// What the system did. Outside settling, a move or resize of a window neither maximised (on
// either axis) nor minimised is the person's and is kept, and so is a maximise or restore. A
// system may report the size of a maximised window just before it says it is maximised: that
// burst is undone.
void ShownReported(ShownState& state, const ShownReport& report, std::uint32_t nowMs);
// Ends settling once the system showed what the steps asked for (a window there for
// kShownQuietMs), or kShownSettleMs after them. Places a window once it shows as one again,
// and again where the system went quiet with it elsewhere. A back end calls it whenever its
// system's events are handled.
ShownSettled ShownSettle(ShownState& state, std::uint32_t nowMs);

}  // namespace plat
