/*
 * Finds where a mode's picture goes on an output, enlarging it by a whole number where it fits and
 * otherwise shrinking it in proportion.
 */
#include "platform/kit/fit.h"

#include <algorithm>
#include <cstdint>

namespace plat {

FitRect FitMode(int outWidth, int outHeight, int modeWidth, int modeHeight) {
  FitRect fit;
  if (outWidth <= 0 || outHeight <= 0 || modeWidth <= 0 || modeHeight <= 0) return fit;

  // Division rounds down: 640 x 480 on 1920 x 1080 gives min(3, 2) = 2, while an output smaller
  // than the mode on either axis gives 0.
  const int scale = std::min(outWidth / modeWidth, outHeight / modeHeight);
  if (scale >= 1) {
    fit.width = modeWidth * scale;
    fit.height = modeHeight * scale;
  } else if (std::int64_t{outWidth} * modeHeight <= std::int64_t{outHeight} * modeWidth) {
    // The output is narrower than the mode's aspect: the width limits.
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
