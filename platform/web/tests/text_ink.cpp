// Prints where the program's font puts ink for each text given, drawn with its line's
// top-left corner at (0, 0) as TextOutA draws it, so that a test can read text of the
// program's own off a screenshot (the page's frame-rate readout).
//
//   web_text_ink TEXT...
//
// One line a text: the text, a tab, then "x,y" for each ink pixel, separated by spaces.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/kit/text.h"

namespace {

constexpr std::uint32_t kInk = 1;

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const int length = static_cast<int>(std::strlen(argv[i]));
    const int width = plat::TextWidth(argv[i], length) + plat::TextLineHeight();
    const int height = plat::TextLineHeight();
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0);
    const plat::TextCanvas canvas{reinterpret_cast<std::uint8_t*>(pixels.data()), width, height,
                                  static_cast<std::ptrdiff_t>(width * sizeof(std::uint32_t))};
    plat::DrawText(canvas, 0, 0, argv[i], length, kInk);
    std::printf("%s\t", argv[i]);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (pixels[static_cast<std::size_t>(y) * width + x] == kInk) std::printf("%d,%d ", x, y);
      }
    }
    std::printf("\n");
  }
  return 0;
}
