// Where the display mode's picture goes on a back end's output: one rule for every back end.
#pragma once

#include "platform/kit/rect.h"

namespace plat {

// A rectangle of output pixels.
using FitRect = Rect;

// Places a mode of modeWidth x modeHeight on an output of outWidth x outHeight pixels:
// at the largest whole-number scale that fits, centred; where the output is smaller than
// the mode, scaled down keeping its aspect ratio, centred. The rest of the output stays
// black. Empty when either size is not positive.
FitRect FitMode(int outWidth, int outHeight, int modeWidth, int modeHeight);

}  // namespace plat
