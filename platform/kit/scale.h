// The display mode's picture enlarged onto a whole output of another size, for a back end
// that shows the emulated mode by writing the output's pixels itself.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/kit/present.h"

namespace plat {

// 32-bit pixels, rows `pitch` bytes apart, the top row at `pixels`.
struct ScaleSource {
  const std::uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;
};

struct ScaleOutput {
  std::uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;
};

// The widest output the step writes, in pixels.
constexpr int kScaleMaxOutputWidth = 16384;

// Working memory of the step at any scale: the output row being built, the frame pixels of
// each output column, and two frame rows mixed across for smooth sampling. Kept by the
// caller from frame to frame, it is sized again only when the output's width or the
// picture's place on it changes, so frames of one size allocate nothing.
// Sharp sampling across a row: `length` dest columns from `start` on show frame column
// `column`.
struct SharpRun {
  int column = 0;
  int start = 0;
  int length = 0;
};

struct ScaleScratch {
  std::vector<std::uint32_t> row;        // the output row, copied to the output whole
  std::vector<SharpRun> sharpRuns;       // sharp: dest's columns, a run for each frame column
  int longestRun = 0;                    // sharp: the length of the longest of them
  bool everyColumn = false;              // sharp: run i shows frame column i, for every column
  std::vector<SmoothTap> smoothColumns;  // smooth: the frame columns of each and its weight
  std::vector<std::uint16_t> across[2];  // smooth: frame rows mixed across, 4 channels a pixel
  int acrossRow[2] = {-1, -1};           // the frame row in across[i]; -1 for none
  int tapsFor[4] = {-1, -1, -1, -1};     // dest x, dest width, frame width, sampling of the taps
};

// The colour that output pixel (x, y) shows when the frame is put in `dest` by `sampling`:
// black outside dest. The rule pixel by pixel, which the step below follows exactly; the
// tests of every back end compare what it shows with it.
std::uint32_t PresentedPixel(const ScaleSource& source, const Rect& dest, Sampling sampling, int x,
                             int y);

// Writes every pixel of the output once, as PresentedPixel gives it, through the row in
// `scratch` (the output is only written, never read). Any size of output, also one smaller
// than the frame. Returns false and writes nothing when `dest` is empty or does not lie
// within the output, or when a size, a pitch or a pointer cannot be used.
bool ScaleToRect(const ScaleSource& source, const ScaleOutput& output, const Rect& dest,
                 Sampling sampling, ScaleScratch& scratch);

// One row of that output: row y of an outputWidth x outputHeight output, written into the
// outputWidth pixels at `out`, so that a picture of any height is made a row at a time in
// one row's memory. Row 0 forgets the frame rows mixed for an earlier frame; the other rows
// may come in any order while the frame stays as it was. False, writing nothing, where
// ScaleToRect would refuse, or for a row outside the output.
bool ScaleRowToRect(const ScaleSource& source, int outputWidth, int outputHeight, const Rect& dest,
                    Sampling sampling, int y, std::uint32_t* out, ScaleScratch& scratch);

// Makes room in `scratch` for outputs up to `width` pixels wide, so that no later call of the
// step allocates for them.
void ReserveScaleScratch(ScaleScratch& scratch, int width);

// The same with the picture where the presentation puts it (PresentRect).
bool ScaleToOutput(const ScaleSource& source, const ScaleOutput& output,
                   const Presentation& presentation, ScaleScratch& scratch);

}  // namespace plat
