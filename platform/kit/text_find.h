// For tests: finds a line of text in a picture, as the kit's text routine draws it: ink of one
// ground of another, each pixel of the font grown to a square of `scale` pixels. The font's
// glyphs are laid side by side here on their own, so that a box that draws its text in
// the wrong place, size or font is not found.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/kit/font.h"

namespace textfind {

// Where a text line was found: the top-left corner of its line (the pen's start at the
// top of the line, as TextOutA is given it), and the scale it was drawn at.
struct TextSpot {
  int x;
  int y;
  int scale;
};

// The ink of `text` within the smallest rectangle that holds it.
struct TextMask {
  int left = 0;  // the rectangle, relative to the line's top-left corner
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<bool> ink;  // width * height, row by row
};

inline TextMask MaskOf(const std::string& text) {
  namespace font = plat::font;
  struct Dot {
    int x, y;
  };
  std::vector<Dot> dots;
  int pen = 0;
  for (char c : text) {
    int code = static_cast<unsigned char>(c);
    if (code < font::kFirstChar || code > font::kLastChar) code = '?';
    const font::Glyph& g = font::kGlyphs[code - font::kFirstChar];
    const int rowBytes = (g.width + 7) / 8;
    for (int gy = 0; gy < g.height; ++gy) {
      for (int gx = 0; gx < g.width; ++gx) {
        if ((font::kBits[g.offset + gy * rowBytes + gx / 8] >> (7 - gx % 8)) & 1) {
          dots.push_back({pen + g.left + gx, font::kAscent - g.top + gy});
        }
      }
    }
    pen += g.advance;
  }
  TextMask mask;
  if (dots.empty()) return mask;
  int right = dots[0].x, bottom = dots[0].y;
  mask.left = dots[0].x;
  mask.top = dots[0].y;
  for (const Dot& d : dots) {
    mask.left = std::min(mask.left, d.x);
    mask.top = std::min(mask.top, d.y);
    right = std::max(right, d.x);
    bottom = std::max(bottom, d.y);
  }
  mask.width = right - mask.left + 1;
  mask.height = bottom - mask.top + 1;
  mask.ink.assign(static_cast<std::size_t>(mask.width) * mask.height, false);
  for (const Dot& d : dots) {
    mask.ink[static_cast<std::size_t>(d.y - mask.top) * mask.width + (d.x - mask.left)] = true;
  }
  return mask;
}

// Every place where `text` shows in the picture (width x height pixels, rows `pitch`
// pixels apart) at a scale from 1 to maxScale; the search ends after `most` places.
inline std::vector<TextSpot> FindText(const std::uint32_t* pixels, int width, int height, int pitch,
                                      const std::string& text, int maxScale,
                                      std::size_t most = SIZE_MAX) {
  std::vector<TextSpot> spots;
  const TextMask mask = MaskOf(text);
  for (int scale = 1; scale <= maxScale && spots.size() < most; ++scale) {
    // The offset in the picture of each cell's top-left pixel, for ink and for ground.
    std::vector<std::ptrdiff_t> ink, ground;
    for (int y = 0; y < mask.height; ++y) {
      for (int x = 0; x < mask.width; ++x) {
        const std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(y) * scale * pitch + x * scale;
        (mask.ink[static_cast<std::size_t>(y) * mask.width + x] ? ink : ground).push_back(offset);
      }
    }
    // All ink or no ink: nothing tells the text from its ground.
    if (ink.empty() || ground.empty()) return spots;
    auto blockIs = [&](const std::uint32_t* corner, std::uint32_t colour) {
      for (int dy = 0; dy < scale; ++dy) {
        for (int dx = 0; dx < scale; ++dx) {
          if (corner[static_cast<std::ptrdiff_t>(dy) * pitch + dx] != colour) return false;
        }
      }
      return true;
    };
    for (int oy = 0; oy + mask.height * scale <= height; ++oy) {
      for (int ox = 0; ox + mask.width * scale <= width; ++ox) {
        const std::uint32_t* origin = pixels + static_cast<std::ptrdiff_t>(oy) * pitch + ox;
        const std::uint32_t inkColour = origin[ink[0]];
        const std::uint32_t groundColour = origin[ground[0]];
        if (inkColour == groundColour) continue;
        bool same = true;
        for (std::size_t i = 0; i < ink.size() && same; ++i) same = origin[ink[i]] == inkColour;
        for (std::size_t i = 0; i < ground.size() && same; ++i) {
          same = origin[ground[i]] == groundColour;
        }
        for (std::size_t i = 0; i < ink.size() && same && scale > 1; ++i) {
          same = blockIs(origin + ink[i], inkColour);
        }
        for (std::size_t i = 0; i < ground.size() && same && scale > 1; ++i) {
          same = blockIs(origin + ground[i], groundColour);
        }
        if (!same) continue;
        spots.push_back({ox - mask.left * scale, oy - mask.top * scale, scale});
        if (spots.size() >= most) return spots;
      }
    }
  }
  return spots;
}

}  // namespace textfind
