// The SDL back end as a screen saver of the X framework's: the window it draws into (one of
// the framework's, the root window, or one of its own), watched on a connection of its own
// for its size and its end. SDL draws into a window not its own but hears neither.
#pragma once

#include <SDL.h>

#include <string>

#include "platform/backend.h"
#include "platform/kit/saver.h"

namespace plat {

// Checks what the saver is to draw into and starts watching it; returns one line naming what
// cannot be used (a window that is not there, no X display), or an empty one.
std::string SaverStart(const SaverTarget& target);

// Started as a saver, in any of its ways.
bool SaverRunning();
// Drawing into a window that is not the back end's own (-root, -window-id).
bool SaverInForeignWindow();

// An SDL window over the foreign window as it is now, its size read afresh; null on failure.
SDL_Window* SaverWrapWindow();

enum class SaverWindowNews {
  kNone,
  kResized,  // its size changed: wrap it again
  kGone,     // destroyed: the saver's end
};
// What became of the foreign window since the last call; never blocks.
SaverWindowNews SaverPollWindow();

// Input a saver hands on to the program: none but the requests to end (the framework's
// signals, a window of its own closed). The framework takes keys and the pointer itself.
bool SaverPassesInput(const InputEvent& input);

}  // namespace plat
