// How the display mode's picture meets an output of any size, one rule for every back end:
// where it goes (the scaling) and how each output pixel is taken from the frame (the
// sampling). The default is a whole-number scale sampled sharp; the scale step (scale.h)
// writes an output by this rule, pixel for pixel.
#pragma once

#include <cstdint>

#include "platform/kit/rect.h"

namespace plat {

enum class ScaleMode {
  kInteger,  // the largest whole-number scale that fits, centred; below the mode's size, kAspect
  kAspect,   // the largest rectangle of the mode's shape that fits, at any scale, centred
  kStretch,  // the whole output
};

enum class Sampling {
  kSharp,   // each output pixel shows the frame pixel under its centre
  kSmooth,  // each output pixel mixes the four frame pixels around its centre (bilinear)
};

struct Presentation {
  ScaleMode scale = ScaleMode::kInteger;
  Sampling sampling = Sampling::kSharp;
};

// Where the picture of a modeWidth x modeHeight mode goes on an output of outWidth x
// outHeight pixels; the rest of the output is black. kAspect cuts its free side down to
// whole pixels, and is at least one pixel a side. Empty when a size is not positive.
Rect PresentRect(int outWidth, int outHeight, int modeWidth, int modeHeight, ScaleMode scale);

// True when `dest` holds a whole number of output pixels a frame pixel on each axis: sharp
// sampling then makes each frame pixel a block of that many, as any nearest-pixel scaler
// does (the renderers of the back ends included).
bool IsWholeScale(const Rect& dest, int modeWidth, int modeHeight);

// Sharp sampling along one axis: the frame pixel under the centre of output pixel `d` (0 at
// the start of dest) when destLength output pixels show sourceLength frame pixels, i.e.
// floor((d + 1/2) * sourceLength / destLength).
int SharpTap(int d, int destLength, int sourceLength);

// Smooth sampling along one axis: the centre of output pixel `d` lies between frame pixels
// `first` and `second` (the same one at the edges), at `weight` 1/kSmoothWeightOne of the way
// from the first to the second, rounded to the nearest step.
constexpr int kSmoothWeightBits = 7;
constexpr int kSmoothWeightOne = 1 << kSmoothWeightBits;
// A mix of four pixels sums to 255 * kSmoothWeightOne squared at most: shifted down by this.
constexpr int kMixShift = 2 * kSmoothWeightBits;
struct SmoothTap {
  int first = 0;
  int second = 0;
  int weight = 0;  // of `second`, 0 to kSmoothWeightOne - 1
};
SmoothTap SmoothTapAt(int d, int destLength, int sourceLength);

// The bilinear mix of four 0x00RRGGBB pixels, each byte on its own: `top` pixels weighted
// (kSmoothWeightOne - wy), `bottom` ones wy, the second of each pair wx, the sum rounded to
// the nearest value. Every implementation of smooth sampling gives exactly this.
std::uint32_t MixPixels(std::uint32_t topFirst, std::uint32_t topSecond, std::uint32_t bottomFirst,
                        std::uint32_t bottomSecond, int wx, int wy);

// The window a back end opens for the mode: its client area the largest whole-number scale
// of the mode that fits in kWindowWorkAreaPercent of the desktop's work area (at least 1),
// centred on that area.
constexpr int kWindowWorkAreaPercent = 85;
Rect WindowPlacement(const Rect& workArea, int modeWidth, int modeHeight);

}  // namespace plat
