// The demo as a screen saver: the arguments each platform's screen-saver framework starts a
// saver with, claimed from the command line before the demo's own options are read. What
// they ask for is the platform's alone; the program's modules never learn of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

enum class SaverKind {
  kNone,       // no saver's argument: the demo starts as it always has
  kRoot,       // X: -root without the framework's window, on the screen's root window
  kWindowId,   // X: into the existing window `window` (-window-id, or -root with the
               // framework's window)
  kOwnWindow,  // X: -window, a window of the saver's own
  kRun,        // Windows: /s, the whole screen until any input
  kPreview,    // Windows: /p HWND, a child window covering the client area of `window`
  kSettings,   // Windows: /c or /c:HWND (`window` the owner, 0 for none), or no argument as .scr
};

struct SaverTarget {
  SaverKind kind = SaverKind::kNone;
  std::uint64_t window = 0;  // the window named with the kind, as a number
  std::string named;         // how the window was named ("-window-id 0x2a"), for a failure
};

struct SaverArguments {
  SaverTarget target;
  std::vector<std::string> rest;  // the arguments not claimed, left to the demo's options
  std::string error;              // when not empty: one line naming what cannot be used
};

// Reads a window's id: decimal, or hexadecimal after "0x" (either case), with nothing before
// or after it; false for anything else, for 0 and for a number above 32 bits (X ids are 29).
bool ParseWindowId(const std::string& text, std::uint64_t& id);

// The X screen-saver framework's arguments, one dash or two: -root (into the framework's
// window where `frameworkWindow`, the value of XSCREENSAVER_WINDOW, names one, else on the
// root window), -window-id ID or -window-id=ID, and -window. The last of them counts.
// "--window", two dashes, stays the demo's own option.
SaverArguments ClaimXSaverArguments(const std::vector<std::string>& arguments,
                                    const char* frameworkWindow);

// Windows' screen-saver arguments, in any case and with '-' for '/': /s, /p HWND, /c and
// /c:HWND, the number after ':' or a space. `startedAsSaver` (the program's file ends in
// .scr) makes a command line without any of them the settings, as Windows starts them.
SaverArguments ClaimWindowsSaverArguments(const std::vector<std::string>& arguments,
                                          bool startedAsSaver);

// A running saver on the whole screen ends when the pointer has moved more than this many
// pixels across or down from where it was first seen: less is a table's tremor, not a
// person.
constexpr int kSaverPointerSlack = 4;
bool SaverPointerMoved(int dx, int dy);

}  // namespace plat
