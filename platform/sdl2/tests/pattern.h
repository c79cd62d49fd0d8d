// The known picture that the real-window test flips, and the checker expects on screen.
#pragma once

#include <cstdint>

namespace sdl2test {

constexpr int kPatternWidth = 320;
constexpr int kPatternHeight = 240;

// Every pixel is lit, so the picture stands apart from the black bars. A red frame shows
// where the picture's edges fall; four quadrants of distinct colours show it the right
// way up and round with its channels in place; a patch of single-pixel checks shows
// that every pixel became one sharp square (no smoothing, no pixel lost or doubled).
inline std::uint32_t PatternPixel(int x, int y) {
  if (x == 0 || y == 0 || x == kPatternWidth - 1 || y == kPatternHeight - 1) return 0xFF0000;
  if (x >= 140 && x < 180 && y >= 100 && y < 140) return ((x + y) & 1) ? 0xFFFF00 : 0xFF00FF;
  const bool right = x >= kPatternWidth / 2;
  const bool bottom = y >= kPatternHeight / 2;
  if (!bottom) return right ? 0x0000FF : 0x00FF00;
  // Bottom row: a ramp in the red channel on the left, white on the right.
  return right ? 0xFFFFFF
               : (static_cast<std::uint32_t>(x * 255 / (kPatternWidth / 2)) << 16) | 0x000040;
}

}  // namespace sdl2test
