#include "tests/tools/flash_meter.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace flash {
namespace {

constexpr float kLuminanceStep = 0.1f;  // a change of at least a tenth of full white
constexpr float kDarkerBelow = 0.8f;    // that involves a state darker than this
constexpr float kRedStep = 20.0f;       // a change of the red value of at least this
constexpr float kRedScale = 320.0f;     // the red value is (R - G - B) times this
constexpr float kSaturatedRed = 0.8f;   // R / (R + G + B) of a saturated red

// An sRGB component (0 to 255) as a linear one (0 to 1).
const std::array<float, 256> kLinear = [] {
  std::array<float, 256> linear{};
  for (int c = 0; c < 256; ++c) {
    const double v = c / 255.0;
    linear[c] = static_cast<float>(v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
  }
  return linear;
}();

// Follows one pixel's value; true when a change that `qualifies` completes at this frame.
template <typename Qualifies>
bool Follow(Swing& swing, float value, bool red, float step, Qualifies qualifies) {
  if (swing.direction == 0) {
    // Before the first swing: the lowest and highest values seen, the first turn from either.
    if (value < swing.start) {
      swing.start = value;
      swing.startRed = red;
    }
    if (value > swing.extreme) {
      swing.extreme = value;
      swing.extremeRed = red;
    }
    if (swing.extreme - swing.start < step) return false;
    // The later of the two is where the value stands: the swing goes from the other.
    const bool rising = value == swing.extreme;
    if (!rising) {
      std::swap(swing.start, swing.extreme);
      std::swap(swing.startRed, swing.extremeRed);
    }
    swing.direction = rising ? 1 : -1;
  } else if ((value - swing.extreme) * static_cast<float>(swing.direction) > 0) {
    swing.extreme = value;  // further the same way
    swing.extremeRed = red;
  } else if ((swing.extreme - value) * static_cast<float>(swing.direction) >= step) {
    swing.start = swing.extreme;  // turned: a swing the other way from the farthest point
    swing.startRed = swing.extremeRed;
    swing.extreme = value;
    swing.extremeRed = red;
    swing.direction = -swing.direction;
    swing.counted = false;
  }
  if (swing.counted || !qualifies(swing)) return false;
  swing.counted = true;
  return true;
}

}  // namespace

FlashMeter::FlashMeter(int width, int height, int fieldWidth, int fieldHeight, int framesPerSecond)
    : width_(width),
      height_(height),
      fieldWidth_(std::min(fieldWidth, width)),
      fieldHeight_(std::min(fieldHeight, height)),
      framesPerSecond_(framesPerSecond),
      places_((width_ - fieldWidth_ + 1) * (height_ - fieldHeight_ + 1)),
      summed_(static_cast<std::size_t>(width + 1) * (height + 1), 0) {
  for (Count* count : {&luminance_, &red_}) {
    count->swings.resize(static_cast<std::size_t>(width) * height);
    count->changed.resize(count->swings.size());
    count->history.resize(static_cast<std::size_t>(places_) * framesPerSecond_);
    count->inSecond.resize(places_);
  }
}

void FlashMeter::Add(const std::uint32_t* pixels) {
  const auto luminanceChange = [](const Swing& s) {
    return std::fabs(s.extreme - s.start) >= kLuminanceStep &&
           std::min(s.start, s.extreme) < kDarkerBelow;
  };
  const auto redChange = [](const Swing& s) {
    return std::fabs(s.extreme - s.start) >= kRedStep && (s.startRed || s.extremeRed);
  };
  const int count = width_ * height_;
  for (int i = 0; i < count; ++i) {
    const float r = kLinear[(pixels[i] >> 16) & 0xFF];
    const float g = kLinear[(pixels[i] >> 8) & 0xFF];
    const float b = kLinear[pixels[i] & 0xFF];
    const float luminance = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    const float redValue = std::max(0.0f, (r - g - b) * kRedScale);
    const bool saturated = r + g + b > 0 && r / (r + g + b) >= kSaturatedRed;
    Swing& light = luminance_.swings[i];
    Swing& redness = red_.swings[i];
    if (frame_ == 0) {
      light = Swing{luminance, luminance};
      redness = Swing{redValue, redValue, saturated, saturated};
    }
    luminance_.changed[i] = Follow(light, luminance, false, kLuminanceStep, luminanceChange);
    red_.changed[i] = Follow(redness, redValue, saturated, kRedStep, redChange);
  }
  CountTransitions(luminance_);
  CountTransitions(red_);
  ++frame_;
}

void FlashMeter::CountTransitions(Count& count) {
  const int stride = width_ + 1;
  for (int y = 0; y < height_; ++y) {
    int row = 0;
    for (int x = 0; x < width_; ++x) {
      row += count.changed[static_cast<std::size_t>(y) * width_ + x];
      summed_[(y + 1) * stride + x + 1] = summed_[y * stride + x + 1] + row;
    }
  }
  // A quarter of the field, rounded up.
  const int quarter = (fieldWidth_ * fieldHeight_ + 3) / 4;
  const int slot = static_cast<int>(frame_ % framesPerSecond_);
  int place = 0;
  for (int top = 0; top + fieldHeight_ <= height_; ++top) {
    for (int left = 0; left + fieldWidth_ <= width_; ++left, ++place) {
      const int bottom = top + fieldHeight_;
      const int right = left + fieldWidth_;
      const int changed = summed_[bottom * stride + right] - summed_[top * stride + right] -
                          summed_[bottom * stride + left] + summed_[top * stride + left];
      const std::uint8_t transition = changed >= quarter ? 1 : 0;
      std::uint8_t& old = count.history[static_cast<std::size_t>(place) * framesPerSecond_ + slot];
      count.inSecond[place] += transition - old;
      old = transition;
      count.most = std::max(count.most, count.inSecond[place]);
    }
  }
}

}  // namespace flash
