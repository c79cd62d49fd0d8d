// Checks a screenshot for the test pattern: scaled by a whole number, at a given place,
// every pixel exact, and black everywhere else. On a mismatch it says where and writes a
// picture of the wrong pixels.
//
//   sdl2_screen_check SHOT.png X Y SCALE DIFF.png
//
// Exit code 0: the screen is as expected; 1: it is not; 2: bad arguments or unreadable shot.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sdl2/tests/pattern.h"
#include "png/pngio.h"

namespace {

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWrongPixel = 0xFFFFFF;  // in the diff picture
constexpr int kMismatchesListed = 5;

bool ParseInt(const char* text, int* value) {
  char* end = nullptr;
  const long parsed = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || parsed < 0 || parsed > 100000) return false;
  *value = static_cast<int>(parsed);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int left = 0;
  int top = 0;
  int scale = 0;
  if (argc != 6 || !ParseInt(argv[2], &left) || !ParseInt(argv[3], &top) ||
      !ParseInt(argv[4], &scale) || scale < 1) {
    std::fprintf(stderr, "usage: %s SHOT.png X Y SCALE DIFF.png\n", argv[0]);
    return 2;
  }
  std::vector<std::uint32_t> pixels;
  int width = 0;
  int height = 0;
  std::string error;
  if (!PNG_ReadPixels(argv[1], &pixels, &width, &height, &error)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 2;
  }
  const int pictureWidth = sdl2test::kPatternWidth * scale;
  const int pictureHeight = sdl2test::kPatternHeight * scale;
  if (left + pictureWidth > width || top + pictureHeight > height) {
    std::fprintf(stderr, "%s: %d x %d is too small for the picture at (%d, %d) scaled %d\n",
                 argv[1], width, height, left, top, scale);
    return 2;
  }

  std::vector<std::uint32_t> diff(pixels.size(), kBlack);
  long mismatches = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool inside =
          x >= left && x < left + pictureWidth && y >= top && y < top + pictureHeight;
      const std::uint32_t expected =
          inside ? sdl2test::PatternPixel((x - left) / scale, (y - top) / scale) : kBlack;
      const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                             static_cast<std::size_t>(x);
      const std::uint32_t actual = pixels[at] & 0xFFFFFF;
      if (actual == expected) continue;
      diff[at] = kWrongPixel;
      if (mismatches < kMismatchesListed) {
        std::fprintf(stderr, "(%d, %d): 0x%06x, expected 0x%06x\n", x, y,
                     static_cast<unsigned>(actual), static_cast<unsigned>(expected));
      }
      ++mismatches;
    }
  }
  if (mismatches == 0) return 0;
  std::fprintf(stderr, "%ld pixels differ; wrong pixels are white in %s\n", mismatches, argv[5]);
  if (!PNG_WritePixels(argv[5], diff.data(), width, height, width, &error)) {
    std::fprintf(stderr, "%s: %s\n", argv[5], error.c_str());
  }
  return 1;
}
