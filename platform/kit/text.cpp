/*
 * Walks a line of text character by character, looking up each glyph and moving a pen on by its
 * advance. Measuring and drawing share that lookup and those advances, so the measured width
 * matches the pen's travel. Clipping is done pixel by pixel in the two helpers.
 */
#include "platform/kit/text.h"

namespace plat {
namespace {

// Must itself lie within the font's range, as GlyphOf does not check it again.
constexpr char kMissingGlyph = '?';

std::uint32_t* Row(const TextCanvas& canvas, int y) {
  return reinterpret_cast<std::uint32_t*>(canvas.pixels +
                                          static_cast<std::ptrdiff_t>(y) * canvas.pitch);
}

void FillCell(const TextCanvas& canvas, int left, int top, int width, std::uint32_t colour) {
  for (int y = top; y < top + TextLineHeight(); ++y) {
    if (y < 0 || y >= canvas.height) continue;
    std::uint32_t* row = Row(canvas, y);
    for (int x = left; x < left + width; ++x) {
      if (x >= 0 && x < canvas.width) row[x] = colour;
    }
  }
}

void DrawGlyph(const TextCanvas& canvas, const font::Glyph& glyph, int penX, int baseline,
               std::uint32_t ink) {
  // Rows of bits start on whole bytes: a glyph 9 wide takes (9 + 7) / 8 = 2 bytes a row.
  const int rowBytes = (glyph.width + 7) / 8;
  const std::uint8_t* bits = font::kBits + glyph.offset;
  for (int gy = 0; gy < glyph.height; ++gy) {
    const int y = baseline - glyph.top + gy;
    if (y < 0 || y >= canvas.height) continue;
    std::uint32_t* row = Row(canvas, y);
    const std::uint8_t* rowBits = bits + gy * rowBytes;
    for (int gx = 0; gx < glyph.width; ++gx) {
      const int x = penX + glyph.left + gx;
      if (x < 0 || x >= canvas.width) continue;
      // The leftmost pixel is the highest bit: gx 10 reads byte 1, shifted right by 5.
      if ((rowBits[gx / 8] >> (7 - gx % 8)) & 1) row[x] = ink;
    }
  }
}

}  // namespace

const font::Glyph& GlyphOf(char c) {
  // Where char is signed, '\xE9' would otherwise be -23 rather than 233.
  int code = static_cast<unsigned char>(c);
  if (code < font::kFirstChar || code > font::kLastChar) code = kMissingGlyph;
  return font::kGlyphs[code - font::kFirstChar];
}

int TextWidth(const char* text, int length) {
  int width = 0;
  for (int i = 0; i < length; ++i) width += GlyphOf(text[i]).advance;
  return width;
}

void DrawText(const TextCanvas& canvas, int x, int y, const char* text, int length,
              std::uint32_t ink, const std::uint32_t* paper) {
  if (canvas.pixels == nullptr || text == nullptr) return;
  const int baseline = y + font::kAscent;
  int penX = x;
  for (int i = 0; i < length; ++i) {
    const font::Glyph& glyph = GlyphOf(text[i]);
    // Filled before its glyph is drawn, or the paper would cover the ink.
    if (paper != nullptr) FillCell(canvas, penX, y, glyph.advance, *paper);
    DrawGlyph(canvas, glyph, penX, baseline, ink);
    penX += glyph.advance;
  }
}

}  // namespace plat
