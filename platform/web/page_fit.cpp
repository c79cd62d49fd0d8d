/*
 * Turns the page's choice of scaling into the kit's scale mode and leaves the placing to
 * PresentRect.
 */
#include "platform/web/page_fit.h"

#include "platform/kit/present.h"

namespace plat {

FitRect PageFit(int outWidth, int outHeight, int modeWidth, int modeHeight, PageScaling scaling) {
  return PresentRect(outWidth, outHeight, modeWidth, modeHeight,
                     scaling == PageScaling::Aspect ? ScaleMode::kAspect : ScaleMode::kInteger);
}

}  // namespace plat
