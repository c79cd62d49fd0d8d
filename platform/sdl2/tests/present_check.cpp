// Checks what the real-screen tests see against the kit's presentation rule, as the kit's
// own tool (ffx-present) draws it, so that the SDL back end is held to the same picture as
// every other back end:
//
//   present_check screen SHOT LEFT TOP WIDTH HEIGHT RULE MASK
//   present_check screen SHOT 0 0 WIDTH HEIGHT RULE --all
//     The WIDTH x HEIGHT output at (LEFT, TOP) of the screenshot SHOT is the rule's picture
//     RULE of that output, at every pixel MASK marks white (the tool's mask of the frame's
//     static parts); with --all, SHOT is a picture of the output alone and every pixel of it
//     is compared. On a mismatch SHOT-diff.png shows the wrong pixels in magenta.
//   present_check window SHOT RULE MASK
//     The screenshot SHOT of a window's client area alone, whatever its size, is the rule's
//     picture RULE of an output of that size at every pixel MASK marks white, or is all
//     black: never a picture made for another size. RULE and MASK are the tool's, as for
//     `screen`.
//   present_check match SAVED FOLDER FRAMES
//     The 320 x 240 picture SAVED is one of FOLDER/frame-000001.png ... up to FRAMES, as the
//     capture tool recorded them; prints its flip.
//
// Exit code 0 when it holds, 1 (saying what differs) when not, 2 for a wrong command line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "png/pngio.h"

namespace {

constexpr int kFaultsShown = 8;
constexpr std::uint32_t kMagenta = 0x00FF00FFu;
constexpr std::uint32_t kBlack = 0;

struct Picture {
  std::vector<std::uint32_t> pixels;
  int width = 0;
  int height = 0;

  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

bool Load(const std::string& path, Picture& picture) {
  std::string error;
  if (PNG_ReadPixels(path, &picture.pixels, &picture.width, &picture.height, &error)) return true;
  std::fprintf(stderr, "present_check: %s\n", error.c_str());
  return false;
}

int CheckScreen(int argc, char** argv) {
  if (argc != 9) return 2;
  const std::string shotPath = argv[2];
  const int left = std::atoi(argv[3]);
  const int top = std::atoi(argv[4]);
  const int width = std::atoi(argv[5]);
  const int height = std::atoi(argv[6]);
  const bool all = std::strcmp(argv[8], "--all") == 0;

  Picture shot;
  Picture rule;
  Picture mask;
  if (!Load(shotPath, shot) || !Load(argv[7], rule) || (!all && !Load(argv[8], mask))) return 1;
  if (rule.width != width || rule.height != height ||
      (!all && (mask.width != width || mask.height != height))) {
    std::printf("the rule's picture or mask is not of the output's %d x %d\n", width, height);
    return 1;
  }
  // A picture of the output itself (F12's) is compared whole, and is of the output's size.
  if (all && (left != 0 || top != 0 || shot.width != width || shot.height != height)) {
    std::printf("the picture is %d x %d, not the output's %d x %d\n", shot.width, shot.height,
                width, height);
    return 1;
  }
  if (left < 0 || top < 0 || width <= 0 || height <= 0 || left + width > shot.width ||
      top + height > shot.height) {
    std::printf("the output %d x %d at (%d, %d) is not within the %d x %d screenshot\n", width,
                height, left, top, shot.width, shot.height);
    return 1;
  }

  Picture diff = shot;
  int faults = 0;
  long compared = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (!all && mask.At(x, y) == kBlack) continue;
      ++compared;
      const std::uint32_t want = rule.At(x, y);
      const std::size_t at = static_cast<std::size_t>(top + y) * shot.width + (left + x);
      const std::uint32_t seen = shot.pixels[at];
      if (seen == want) continue;
      diff.pixels[at] = kMagenta;
      if (++faults <= kFaultsShown) {
        std::printf("output pixel (%d, %d) is %06x, the rule gives %06x\n", x, y, seen, want);
      }
    }
  }
  const std::string diffPath = shotPath.substr(0, shotPath.rfind('.')) + "-diff.png";
  if (faults > 0) {
    PNG_WritePixels(diffPath, diff.pixels.data(), diff.width, diff.height, diff.width, nullptr);
    std::printf("%d of %ld pixels differ from the rule's picture %s: see %s\n", faults, compared,
                argv[7], diffPath.c_str());
    return 1;
  }
  std::remove(diffPath.c_str());
  std::printf("%d x %d at (%d, %d): %ld pixels as the rule's picture has them\n", width, height,
              left, top, compared);
  return 0;
}

// A window's client area, as `screen` holds an output to the rule's picture, or all black:
// what a window shows at a size the system has just given it, before its first picture there.
int CheckWindow(int argc, char** argv) {
  if (argc != 5) return 2;
  Picture shot;
  Picture rule;
  Picture mask;
  if (!Load(argv[2], shot) || !Load(argv[3], rule) || !Load(argv[4], mask)) return 1;
  if (rule.width != shot.width || rule.height != shot.height || mask.width != shot.width ||
      mask.height != shot.height) {
    std::printf("%s: the rule's picture or mask is not of the window's %d x %d\n", argv[2],
                shot.width, shot.height);
    return 1;
  }
  long faults = 0;
  bool black = true;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const std::uint32_t seen = shot.At(x, y);
      black = black && seen == kBlack;
      if (mask.At(x, y) != kBlack && seen != rule.At(x, y)) ++faults;
    }
  }
  if (faults == 0) {
    std::printf("%s: the frame on %d x %d as the rule gives it\n", argv[2], shot.width,
                shot.height);
    return 0;
  }
  if (black) {
    std::printf("%s: all black\n", argv[2]);
    return 0;
  }
  std::printf("%s: neither the frame as the rule puts it on %d x %d (%ld pixels off) nor black\n",
              argv[2], shot.width, shot.height, faults);
  return 1;
}

int MatchFrame(int argc, char** argv) {
  if (argc != 5) return 2;
  Picture saved;
  if (!Load(argv[2], saved)) return 1;
  const int frames = std::atoi(argv[4]);
  for (int flip = 1; flip <= frames; ++flip) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06d.png", flip);
    Picture recorded;
    if (!Load(std::string(argv[3]) + name, recorded)) return 1;
    if (recorded.width == saved.width && recorded.height == saved.height &&
        recorded.pixels == saved.pixels) {
      std::printf("the saved frame is flip %d as recorded\n", flip);
      return 0;
    }
  }
  std::printf("the saved %d x %d picture is none of the first %d recorded flips\n", saved.width,
              saved.height, frames);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  int result = 2;
  if (argc > 1 && std::strcmp(argv[1], "screen") == 0) result = CheckScreen(argc, argv);
  if (argc > 1 && std::strcmp(argv[1], "match") == 0) result = MatchFrame(argc, argv);
  if (argc > 1 && std::strcmp(argv[1], "window") == 0) result = CheckWindow(argc, argv);
  if (result == 2) {
    std::fprintf(stderr,
                 "usage: present_check screen SHOT LEFT TOP WIDTH HEIGHT RULE MASK|--all\n"
                 "       present_check window SHOT RULE MASK\n"
                 "       present_check match SAVED FOLDER FRAMES\n");
  }
  return result;
}
