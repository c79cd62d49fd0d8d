// Checks what the real-screen tests see against the kit's presentation rule itself, so that
// the SDL back end is held to the same picture as every other back end:
//
//   present_check screen SHOT LEFT TOP WIDTH HEIGHT FRAME SCALING SAMPLING [--all]
//     The WIDTH x HEIGHT output at (LEFT, TOP) of the screenshot SHOT shows the 320 x 240
//     FRAME (a PNG) as the rule puts it there for SCALING (integer, aspect, stretch) and
//     SAMPLING (sharp, smooth): black around the picture, and each output pixel whose frame
//     pixels lie in the frame's static parts as the rule gives it (with --all: SHOT is a
//     picture of the output alone, and every pixel of it is compared).
//     On a mismatch SHOT-diff.png shows the wrong pixels in magenta.
//   present_check window SHOT FRAME SCALING SAMPLING
//     The screenshot SHOT of a window's client area alone, whatever its size, shows FRAME as
//     the rule puts it on an output of that size (static parts compared as `screen` does), or
//     is all black: never a picture made for another size.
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

#include "platform/kit/present.h"
#include "platform/kit/scale.h"
#include "png/pngio.h"

namespace {

constexpr int kFrameWidth = 320;
constexpr int kFrameHeight = 240;
constexpr int kFaultsShown = 8;
constexpr std::uint32_t kMagenta = 0x00FF00FFu;

// Areas of the frame the animation redraws: the bands, and the wave with its smoothing pass
// and the rows and columns it reads around itself. (left, top, right, bottom), inclusive.
struct Area {
  int left, top, right, bottom;
};
constexpr Area kMoving[] = {{10, 120, 309, 227}, {179, 9, 300, 90}};

bool Moving(int x, int y) {
  for (const Area& a : kMoving) {
    if (x >= a.left && x <= a.right && y >= a.top && y <= a.bottom) return true;
  }
  return false;
}

struct Picture {
  std::vector<std::uint32_t> pixels;
  int width = 0;
  int height = 0;
};

bool Load(const std::string& path, Picture& picture) {
  std::string error;
  if (PNG_ReadPixels(path, &picture.pixels, &picture.width, &picture.height, &error)) return true;
  std::fprintf(stderr, "present_check: %s\n", error.c_str());
  return false;
}

bool ScaleByName(const std::string& name, plat::ScaleMode& mode) {
  if (name == "integer")
    mode = plat::ScaleMode::kInteger;
  else if (name == "aspect")
    mode = plat::ScaleMode::kAspect;
  else if (name == "stretch")
    mode = plat::ScaleMode::kStretch;
  else
    return false;
  return true;
}

// True when every frame pixel output pixel (x, y) is taken from is a static one.
bool FromStaticPixels(const plat::Rect& dest, plat::Sampling sampling, int x, int y) {
  const int dx = x - dest.x;
  const int dy = y - dest.y;
  if (sampling == plat::Sampling::kSharp) {
    return !Moving(plat::SharpTap(dx, dest.width, kFrameWidth),
                   plat::SharpTap(dy, dest.height, kFrameHeight));
  }
  const plat::SmoothTap across = plat::SmoothTapAt(dx, dest.width, kFrameWidth);
  const plat::SmoothTap down = plat::SmoothTapAt(dy, dest.height, kFrameHeight);
  return !Moving(across.first, down.first) && !Moving(across.second, down.first) &&
         !Moving(across.first, down.second) && !Moving(across.second, down.second);
}

int CheckScreen(int argc, char** argv) {
  if (argc != 10 && argc != 11) return 2;
  const std::string shotPath = argv[2];
  const int left = std::atoi(argv[3]);
  const int top = std::atoi(argv[4]);
  const int width = std::atoi(argv[5]);
  const int height = std::atoi(argv[6]);
  plat::ScaleMode scale;
  if (!ScaleByName(argv[8], scale)) return 2;
  const std::string samplingName = argv[9];
  if (samplingName != "sharp" && samplingName != "smooth") return 2;
  const plat::Sampling sampling =
      samplingName == "smooth" ? plat::Sampling::kSmooth : plat::Sampling::kSharp;
  const bool all = argc == 11 && std::strcmp(argv[10], "--all") == 0;
  if (argc == 11 && !all) return 2;

  Picture shot;
  Picture frame;
  if (!Load(shotPath, shot) || !Load(argv[7], frame)) return 1;
  if (frame.width != kFrameWidth || frame.height != kFrameHeight) {
    std::printf("the frame is %d x %d, not %d x %d\n", frame.width, frame.height, kFrameWidth,
                kFrameHeight);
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

  const plat::Rect dest = plat::PresentRect(width, height, kFrameWidth, kFrameHeight, scale);
  const plat::ScaleSource source{reinterpret_cast<const std::uint8_t*>(frame.pixels.data()),
                                 frame.width, frame.height, frame.width * 4};
  Picture diff = shot;
  int faults = 0;
  long compared = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool inside = dest.Contains(x, y);
      if (inside && !all && !FromStaticPixels(dest, sampling, x, y)) continue;
      ++compared;
      const std::uint32_t want = plat::PresentedPixel(source, dest, sampling, x, y);
      const std::size_t at = static_cast<std::size_t>(top + y) * shot.width + (left + x);
      const std::uint32_t seen = shot.pixels[at];
      if (seen == want) continue;
      diff.pixels[at] = kMagenta;
      if (++faults <= kFaultsShown) {
        std::printf("output pixel (%d, %d) is %06x, the rule gives %06x%s\n", x, y, seen, want,
                    inside ? "" : " (black around the picture)");
      }
    }
  }
  if (faults > 0) {
    const std::string diffPath = shotPath.substr(0, shotPath.rfind('.')) + "-diff.png";
    PNG_WritePixels(diffPath, diff.pixels.data(), diff.width, diff.height, diff.width, nullptr);
    std::printf("%d of %ld pixels differ from the rule (%s %s): see %s\n", faults, compared,
                argv[8], argv[9], diffPath.c_str());
    return 1;
  }
  std::remove((shotPath.substr(0, shotPath.rfind('.')) + "-diff.png").c_str());
  std::printf(
      "%s %s on %d x %d at (%d, %d): the picture %d x %d at (%d, %d), %ld pixels as the "
      "rule gives them\n",
      argv[8], argv[9], width, height, left, top, dest.width, dest.height, dest.x, dest.y,
      compared);
  return 0;
}

// How many pixels of the output at `out` on `shot` differ from the rule's picture of `frame`
// (static parts only), or from black with `black`.
long OutputFaults(const Picture& shot, const Picture& frame, const plat::Rect& out,
                  plat::ScaleMode scale, plat::Sampling sampling, bool black) {
  if (out.x < 0 || out.y < 0 || out.width <= 0 || out.height <= 0 ||
      out.x + out.width > shot.width || out.y + out.height > shot.height) {
    return -1;
  }
  const plat::Rect dest =
      plat::PresentRect(out.width, out.height, kFrameWidth, kFrameHeight, scale);
  const plat::ScaleSource source{reinterpret_cast<const std::uint8_t*>(frame.pixels.data()),
                                 frame.width, frame.height, frame.width * 4};
  long faults = 0;
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      const bool inside = dest.Contains(x, y);
      if (!black && inside && !FromStaticPixels(dest, sampling, x, y)) continue;
      const std::uint32_t want = black ? 0u : plat::PresentedPixel(source, dest, sampling, x, y);
      const std::size_t at = static_cast<std::size_t>(out.y + y) * shot.width + (out.x + x);
      if (shot.pixels[at] != want) ++faults;
    }
  }
  return faults;
}

int CheckWindow(int argc, char** argv) {
  if (argc != 6) return 2;
  plat::ScaleMode scale;
  if (!ScaleByName(argv[4], scale)) return 2;
  const std::string samplingName = argv[5];
  if (samplingName != "sharp" && samplingName != "smooth") return 2;
  const plat::Sampling sampling =
      samplingName == "smooth" ? plat::Sampling::kSmooth : plat::Sampling::kSharp;
  Picture shot;
  Picture frame;
  if (!Load(argv[2], shot) || !Load(argv[3], frame)) return 1;
  if (frame.width != kFrameWidth || frame.height != kFrameHeight) return 2;
  const plat::Rect whole{0, 0, shot.width, shot.height};
  const long faults = OutputFaults(shot, frame, whole, scale, sampling, false);
  if (faults == 0) {
    std::printf("%s: the frame on %d x %d as the rule gives it\n", argv[2], shot.width,
                shot.height);
    return 0;
  }
  if (OutputFaults(shot, frame, whole, scale, sampling, true) == 0) {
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
                 "usage: present_check screen SHOT LEFT TOP WIDTH HEIGHT FRAME "
                 "integer|aspect|stretch sharp|smooth [--all]\n"
                 "       present_check window SHOT FRAME integer|aspect|stretch sharp|smooth\n"
                 "       present_check match SAVED FOLDER FRAMES\n");
  }
  return result;
}
