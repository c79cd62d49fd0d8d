// Where the page puts the display mode's picture on its canvas, by the scaling the person
// chose in the page's bar: integer (the default, as every back end places it) or aspect.
#pragma once

#include "platform/kit/fit.h"

namespace plat {

enum class PageScaling {
  Integer,  // the largest whole-number scale that fits (FitMode)
  Aspect,   // the largest rectangle of the mode's aspect ratio that fits
};

// The picture's rectangle on an output of outWidth x outHeight pixels, centred, by the kit's
// rule (present.h); empty when a size is not positive.
FitRect PageFit(int outWidth, int outHeight, int modeWidth, int modeHeight, PageScaling scaling);

}  // namespace plat
