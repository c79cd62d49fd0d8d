// Looks for lines of text in a screenshot, drawn with the kit's font at any whole-number
// scale up to 4, and says where each one is.
//
//   sdl2_box_check SHOT.png TEXT...
//
// Prints "TEXT at X Y scale S" for each text found (X, Y: the top-left corner of its line).
// Exit code 0: every text was found; 1: one was not; 2: bad arguments or unreadable shot.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/kit/text_find.h"
#include "png/pngio.h"

namespace {

constexpr int kMaxScale = 4;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SHOT.png TEXT...\n", argv[0]);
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
  int status = 0;
  for (int i = 2; i < argc; ++i) {
    const auto spots =
        textfind::FindText(pixels.data(), width, height, width, argv[i], kMaxScale, 1);
    if (spots.empty()) {
      std::printf("\"%s\" not found in %s (%d x %d)\n", argv[i], argv[1], width, height);
      status = 1;
      continue;
    }
    std::printf("%s at %d %d scale %d\n", argv[i], spots[0].x, spots[0].y, spots[0].scale);
  }
  return status;
}
