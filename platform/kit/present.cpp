/*
 * Works out where the emulated picture lies on the output and which frame pixels make up an output
 * pixel. PresentRect gives the destination rectangle. SharpTap and SmoothTapAt map a position
 * along one axis of it back to the frame, the first to one pixel and the second to two neighbours
 * and a weight; MixPixels blends four pixels with one such weight for each axis. The functions
 * keep no state and use integers throughout.
 */
#include "platform/kit/present.h"

#include <algorithm>
#include <cstdint>

namespace plat {
namespace {

// Bytes of 0x00RRGGBB from the lowest: blue, green, red and the unused one, mixed alike.
constexpr int kChannels = 4;
// Half of what the shift by kMixShift divides by; added first, it makes the shift round to
// nearest.
constexpr std::int64_t kMixHalf = std::int64_t{1} << (kMixShift - 1);

// Rounds to nearest, halves upwards, for a numerator that is not negative: 3 / 2 gives (6 + 2) / 4
// = 2.
std::int64_t RoundedRatio(std::int64_t numerator, std::int64_t denominator) {
  return (2 * numerator + denominator) / (2 * denominator);
}

}  // namespace

Rect PresentRect(int outWidth, int outHeight, int modeWidth, int modeHeight, ScaleMode scale) {
  if (outWidth <= 0 || outHeight <= 0 || modeWidth <= 0 || modeHeight <= 0) return Rect{};
  switch (scale) {
    case ScaleMode::kInteger: {
      // The tighter side decides: 640x480 on 1920x1080 allows 3 across and 2 down, so the picture
      // is 1280x960 at (320, 60).
      const int whole = std::min(outWidth / modeWidth, outHeight / modeHeight);
      if (whole < 1) break;
      const int width = modeWidth * whole;
      const int height = modeHeight * whole;
      return Rect{(outWidth - width) / 2, (outHeight - height) / 2, width, height};
    }
    case ScaleMode::kStretch:
      return Rect{0, 0, outWidth, outHeight};
    case ScaleMode::kAspect:
      break;
  }
  // The mode's shape at any scale; the whole-number scale comes here below the mode's size.
  Rect rect;
  // Compares the two shapes by cross-multiplying, so no fraction is rounded. For 640x480 on
  // 1920x1080, 921600 exceeds 691200, so the height limits and the picture is 1440x1080 at x =
  // 240.
  if (std::int64_t{outWidth} * modeHeight <= std::int64_t{outHeight} * modeWidth) {
    // Narrower than the mode's shape: the width limits.
    rect.width = outWidth;
    rect.height = static_cast<int>(std::int64_t{outWidth} * modeHeight / modeWidth);
  } else {
    rect.height = outHeight;
    rect.width = static_cast<int>(std::int64_t{outHeight} * modeWidth / modeHeight);
  }
  // The division can round a side down to 0 on a tiny output: 640x480 on a width of 1 gives a
  // height of 480 / 640 = 0.
  rect.width = std::max(rect.width, 1);
  rect.height = std::max(rect.height, 1);
  rect.x = (outWidth - rect.width) / 2;
  rect.y = (outHeight - rect.height) / 2;
  return rect;
}

// Each axis is tested by itself, so 1280x480 passes for a 640x480 mode. The size comparisons keep
// out an empty rectangle, whose remainders are 0 too.
bool IsWholeScale(const Rect& dest, int modeWidth, int modeHeight) {
  return modeWidth > 0 && modeHeight > 0 && dest.width >= modeWidth && dest.height >= modeHeight &&
         dest.width % modeWidth == 0 && dest.height % modeHeight == 0;
}

// Picks the frame pixel under the centre of output pixel d. With 2 frame pixels over 3 output
// pixels, d = 0, 1, 2 give 0, 1, 1.
int SharpTap(int d, int destLength, int sourceLength) {
  if (destLength <= 0 || sourceLength <= 0) return 0;
  const std::int64_t tap =
      (2 * std::int64_t{d} + 1) * sourceLength / (2 * std::int64_t{destLength});
  return static_cast<int>(std::clamp<std::int64_t>(tap, 0, sourceLength - 1));
}

// With 2 frame pixels over 4 output pixels the denominator is 8 and the numerators are -2, 2, 6,
// 10: pixel 0 alone, then pixel 1 mixed in at a quarter and at three quarters, then pixel 1 alone.
SmoothTap SmoothTapAt(int d, int destLength, int sourceLength) {
  if (destLength <= 0 || sourceLength <= 0) return SmoothTap{};
  // The centre of output pixel d, in frame pixels whose centres lie at whole numbers:
  // numerator / denominator = (d + 1/2) * sourceLength / destLength - 1/2.
  const std::int64_t numerator =
      (2 * std::int64_t{d} + 1) * sourceLength - std::int64_t{destLength};
  const std::int64_t denominator = 2 * std::int64_t{destLength};
  const int last = sourceLength - 1;
  if (numerator <= 0) return SmoothTap{0, 0, 0};
  std::int64_t first = numerator / denominator;
  std::int64_t weight = RoundedRatio((numerator % denominator) * kSmoothWeightOne, denominator);
  // A weight rounded up to the whole means the next pixel alone, so the weight returned stays
  // below kSmoothWeightOne.
  if (weight == kSmoothWeightOne) {
    ++first;
    weight = 0;
  }
  // Keeps the second pixel from lying past the end of the frame.
  if (first >= last) return SmoothTap{last, last, 0};
  return SmoothTap{static_cast<int>(first), static_cast<int>(first) + 1, static_cast<int>(weight)};
}

std::uint32_t MixPixels(std::uint32_t topFirst, std::uint32_t topSecond, std::uint32_t bottomFirst,
                        std::uint32_t bottomSecond, int wx, int wy) {
  // wx is the share of the second column and wy that of the bottom row; the four products add up
  // to kSmoothWeightOne squared.
  const std::int64_t w00 = std::int64_t{kSmoothWeightOne - wx} * (kSmoothWeightOne - wy);
  const std::int64_t w10 = std::int64_t{wx} * (kSmoothWeightOne - wy);
  const std::int64_t w01 = std::int64_t{kSmoothWeightOne - wx} * wy;
  const std::int64_t w11 = std::int64_t{wx} * wy;
  std::uint32_t mixed = 0;
  for (int c = 0; c < kChannels; ++c) {
    const int shift = 8 * c;
    const auto channel = [shift](std::uint32_t pixel) { return (pixel >> shift) & 0xFFu; };
    const std::int64_t sum = channel(topFirst) * w00 + channel(topSecond) * w10 +
                             channel(bottomFirst) * w01 + channel(bottomSecond) * w11;
    mixed |= static_cast<std::uint32_t>((sum + kMixHalf) >> kMixShift) << shift;
  }
  return mixed;
}

Rect WindowPlacement(const Rect& workArea, int modeWidth, int modeHeight) {
  if (modeWidth <= 0 || modeHeight <= 0) return Rect{};
  const std::int64_t percent = kWindowWorkAreaPercent;
  const std::int64_t across = std::int64_t{std::max(workArea.width, 0)} * percent / 100 / modeWidth;
  const std::int64_t down = std::int64_t{std::max(workArea.height, 0)} * percent / 100 / modeHeight;
  // At least 1, so the window may be larger than the work area: a 640 wide mode in a 600 wide area
  // starts 20 pixels left of it.
  const int scale = static_cast<int>(std::max<std::int64_t>(1, std::min(across, down)));
  Rect window;
  window.width = modeWidth * scale;
  window.height = modeHeight * scale;
  window.x = workArea.x + (workArea.width - window.width) / 2;
  window.y = workArea.y + (workArea.height - window.height) / 2;
  return window;
}

}  // namespace plat
