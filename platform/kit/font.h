// The glyphs TextOutA draws: a proportional sans font, rendered one bit a pixel when the
// project is built (fontgen.cpp).
#pragma once

#include <cstdint>

namespace plat::font {

struct Glyph {
  std::int16_t left;     // pixels from the pen position to the bitmap's left column
  std::int16_t top;      // pixels from the baseline up to the bitmap's top row
  std::uint8_t width;    // bitmap columns
  std::uint8_t height;   // bitmap rows
  std::uint8_t advance;  // pixels the pen moves on after this glyph
  std::uint32_t offset;  // first byte of the bitmap in kBits; rows of (width + 7) / 8 bytes,
                         // leftmost pixel in the top bit
};

inline constexpr int kFirstChar = 32;  // space
inline constexpr int kLastChar = 126;  // tilde
inline constexpr int kGlyphCount = kLastChar - kFirstChar + 1;

// Pixels from line top to line bottom with the build's default font, whose capitals are 9
// pixels high; fontgen fails the build when the default font makes another height.
inline constexpr int kDefaultLineHeight = 15;

extern const int kAscent;      // pixels from the top of the line to the baseline
extern const int kLineHeight;  // pixels from the top of the line to its bottom
extern const Glyph kGlyphs[kGlyphCount];
extern const std::uint8_t kBits[];

}  // namespace plat::font
