#include "platform/web/page_fit.h"

#include <cstdint>

namespace plat {

FitRect PageFit(int outWidth, int outHeight, int modeWidth, int modeHeight, PageScaling scaling) {
  if (scaling == PageScaling::Integer) return FitMode(outWidth, outHeight, modeWidth, modeHeight);
  FitRect fit;
  if (outWidth <= 0 || outHeight <= 0 || modeWidth <= 0 || modeHeight <= 0) return fit;
  // The side that limits is the one where the output is narrower than the mode's aspect.
  if (std::int64_t{outWidth} * modeHeight <= std::int64_t{outHeight} * modeWidth) {
    fit.width = outWidth;
    fit.height = static_cast<int>(std::int64_t{outWidth} * modeHeight / modeWidth);
  } else {
    fit.height = outHeight;
    fit.width = static_cast<int>(std::int64_t{outHeight} * modeWidth / modeHeight);
  }
  fit.x = (outWidth - fit.width) / 2;
  fit.y = (outHeight - fit.height) / 2;
  return fit;
}

}  // namespace plat
