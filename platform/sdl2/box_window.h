// A message box in an SDL window of the back end's own, for where SDL cannot show its box.
#pragma once

#include <SDL.h>

namespace plat {

// Shows `text` under `caption` in a window of its own above every other window, with an OK
// button, and returns once Return, Space, Escape, a click on OK or a close request has
// dismissed it; meanwhile it sleeps until the next event. `owner` (or null) is the window
// the box belongs to; `program` (or null), the program's window, gets the keyboard back
// afterwards. Keys, text and clicks given to the box are used up by it; every other event
// that arrives meanwhile is put back into SDL's queue for the program. False when no
// window could be made: then nothing was shown.
bool ShowBoxWindow(const char* text, const char* caption, SDL_Window* owner, SDL_Window* program);

}  // namespace plat
