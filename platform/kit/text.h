// Text in the font compiled into the program (font.h): how wide a line is, and drawing it
// into 32-bit pixels, clipped to them. TextOutA and any back end's own message box draw
// their text with this one routine, so the two always look alike.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kit/font.h"

namespace plat {

// Pixels that text may be drawn into: 32-bit values, rows `pitch` bytes apart. Nothing
// outside width x height is read or written.
struct TextCanvas {
  std::uint8_t* pixels = nullptr;  // the top-left pixel
  int width = 0;
  int height = 0;
  std::ptrdiff_t pitch = 0;
};

// Pixels from the top of a line of text to its bottom.
inline int TextLineHeight() { return font::kLineHeight; }

// The glyph a character is drawn with; characters the font lacks are drawn as '?'.
const font::Glyph& GlyphOf(char c);

// Pixels the pen moves on while drawing the first `length` characters of `text`.
int TextWidth(const char* text, int length);

// Draws the first `length` characters of `text` with the top-left corner of their line at
// (x, y): each glyph pixel becomes `ink`. With `paper`, each character's cell (its advance
// wide, a line high) is filled with *paper first.
void DrawText(const TextCanvas& canvas, int x, int y, const char* text, int length,
              std::uint32_t ink, const std::uint32_t* paper = nullptr);

}  // namespace plat
