// Counts the flashes of a sequence of frames by the general-flash and red-flash thresholds
// of WCAG 2.3.1, frame by frame as a recording goes.
//
// A pixel's change is a swing of its relative luminance by at least 0.1 since its last turn
// with the darker state below 0.8, or a swing of its red value, (R - G - B) x 320 of the
// linear components (0 where negative), by at least 20 with either state a saturated red
// (R / (R + G + B) at least 0.8). A field of the frame (the 10-degree visual field) has a
// transition at a frame when the pixels that change at that frame cover at least a quarter
// of it; a flash is a pair of opposing transitions. The meter keeps the most transitions
// any field had within one second (framesPerSecond frames in a row), over every place of
// the field in the frame.
#pragma once

#include <cstdint>
#include <vector>

namespace flash {

// Where a pixel's value stands since its last turn.
struct Swing {
  float start = 0;        // the value at the last turn (before the first, the lowest seen)
  float extreme = 0;      // the farthest since then (before the first turn, the highest)
  bool startRed = false;  // red meter: the state at `start` is a saturated red
  bool extremeRed = false;
  int direction = 0;     // +1 rising, -1 falling, 0 before its first swing
  bool counted = false;  // the swing under way has been counted as a change
};

class FlashMeter {
 public:
  FlashMeter(int width, int height, int fieldWidth, int fieldHeight, int framesPerSecond);

  // One frame of width x height 0x00RRGGBB pixels, rows packed.
  void Add(const std::uint32_t* pixels);

  // The most transitions of any field within one second so far: of luminance, and red.
  int MostLuminanceTransitions() const { return luminance_.most; }
  int MostRedTransitions() const { return red_.most; }

 private:
  // Transitions of every place of the field, for one kind of change.
  struct Count {
    std::vector<Swing> swings;          // one a pixel
    std::vector<std::uint8_t> changed;  // the pixels that changed at this frame
    std::vector<std::uint8_t> history;  // per place, a ring of the last second's transitions
    std::vector<int> inSecond;          // per place, transitions within the last second
    int most = 0;
  };

  void CountTransitions(Count& count);

  int width_, height_, fieldWidth_, fieldHeight_, framesPerSecond_;
  int places_;               // places of the field in the frame
  long frame_ = 0;           // frames added so far
  std::vector<int> summed_;  // summed-area table of `changed`, (width + 1) x (height + 1)
  Count luminance_, red_;
};

}  // namespace flash
