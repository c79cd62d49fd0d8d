// The display mode's picture enlarged onto a whole output of another size, for a back end
// that shows the emulated mode by writing the output's pixels itself.
#pragma once

#include <cstdint>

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

// The widest output ScaleToOutput writes, in pixels; the caller's row buffer holds one
// output row.
constexpr int kScaleMaxOutputWidth = 16384;

// Writes every pixel of the output once: the source at the largest whole-number scale that
// fits (where FitMode puts it), each source pixel a square of scale x scale output pixels,
// and black around it. Each output row is built in `row` (output.width pixels of the
// caller's, kept from frame to frame so that no frame allocates) and copied from there, so
// the output is only ever written, never read: it may be memory that is slow to read, such
// as a display surface. Returns false and writes nothing when the output is smaller than
// the source, or when a size, a pitch or a pointer cannot be used.
bool ScaleToOutput(const ScaleSource& source, const ScaleOutput& output, std::uint32_t* row);

}  // namespace plat
