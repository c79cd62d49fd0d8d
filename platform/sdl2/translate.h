// What one SDL event means to the SDL back end, worked out without a window so that it can
// be tested with events made by hand: the input it reports to the layer, and what the back
// end must do itself.
#pragma once

#include <SDL.h>

#include "platform/backend.h"
#include "platform/kit/keys.h"

namespace plat {

struct SdlMeaning {
  bool reports = false;  // `input` goes to the layer
  InputEvent input{InputKind::KeyDown};
  bool takesNext = false;       // the event after it (the text its key typed) is part of it
  bool redraws = false;         // the window lost its picture, or changed its size
  bool changesDisplay = false;  // the window moved to another display, of its own refresh
  PlatformKey platformKey = PlatformKey::kNone;  // a press (or auto-repeat) of one, not reported
};

// The meaning of `event`; `next` is the event that follows it in SDL's queue, or null when
// none does yet. A key that types a character is followed at once by its text event, which
// then belongs to the key. The platform's keys are known by their press alone; the back
// end keeps their repeats and releases from the program as well.
SdlMeaning MeaningOf(const SDL_Event& event, const SDL_Event* next);

}  // namespace plat
