// makeicons: draws the application's icons and the screenshot of its software-centre entry
// from the demo's own frame, composed by the effects module from our pictures.
//
//   makeicons PICTURES_DIR OUTDIR SIZE...
//
// Loads the four pictures from PICTURES_DIR as the demo does, composes kShownFrame frames
// (the haze has built up by then) and writes
//   OUTDIR/hicolor/SIZExSIZE/apps/ffxdemo.png  for each SIZE: the square of the frame around
//                                               the sun, resampled to SIZE x SIZE
//   OUTDIR/screenshot.png                       the whole frame at kScreenshotScale times its
//                                               size, each pixel a square block, as a
//                                               1024 x 768 screen shows it
// Exit code 0 when every file is written, 1 when the pictures cannot be loaded or a file
// cannot be written, 2 for a wrong command line.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "effects/ffx.h"
#include "png/pngio.h"

namespace {

namespace fs = std::filesystem;

using Pixel = std::uint32_t;

const char* const TOOL = "makeicons";
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;

// The frame the icons and the screenshot show.
constexpr int kShownFrame = 500;
// The icon's square in the frame: the sun over the hills and the floor's lines, down to the
// top rows of the bands.
constexpr int kIconSide = 128;
constexpr int kIconLeft = 24;
constexpr int kIconTop = 0;
static_assert(kIconLeft + kIconSide <= FFX_FRAME_WIDTH && kIconTop + kIconSide <= FFX_FRAME_HEIGHT);
// Sizes a theme may ask for; larger ones would only repeat pixels.
constexpr int kLargestIcon = 1024;
constexpr int kScreenshotScale = 3;
const char* const kIconName = "ffxdemo.png";

int Fail(const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", TOOL, what.c_str());
  return EXIT_FAILED;
}

int Usage(const std::string& what) {
  std::fprintf(stderr, "%s: %s\nusage: %s PICTURES_DIR OUTDIR SIZE...\n", TOOL, what.c_str(), TOOL);
  return EXIT_USAGE;
}

// A size from 1 to kLargestIcon, or 0 when the text is not one.
int ParseSize(const char* text) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 1 || value > kLargestIcon) return 0;
  return static_cast<int>(value);
}

// One source pixel's share of one output pixel along an axis.
struct Share {
  int source;
  double weight;
};

// For each of `outSize` output pixels over `inSize` source pixels, the source pixels it
// covers and how much of it each covers (the shares of one output pixel add up to 1). Shrinking
// averages the pixels an output pixel covers; enlarging repeats them.
std::vector<std::vector<Share>> Shares(int inSize, int outSize) {
  std::vector<std::vector<Share>> all(static_cast<std::size_t>(outSize));
  const double step = static_cast<double>(inSize) / outSize;
  for (int o = 0; o < outSize; ++o) {
    const double from = o * step;
    const double to = (o + 1) * step;
    for (int s = static_cast<int>(std::floor(from)); s < to && s < inSize; ++s) {
      const double covered = std::fmin(to, s + 1.0) - std::fmax(from, static_cast<double>(s));
      if (covered > 0) all[static_cast<std::size_t>(o)].push_back({s, covered / step});
    }
  }
  return all;
}

// The icon's square of the frame resampled to size x size.
std::vector<Pixel> Icon(const std::vector<Pixel>& frame, int size) {
  const auto shares = Shares(kIconSide, size);
  std::vector<Pixel> icon(static_cast<std::size_t>(size) * size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      double sum[3] = {0, 0, 0};
      for (const Share& row : shares[static_cast<std::size_t>(y)]) {
        for (const Share& column : shares[static_cast<std::size_t>(x)]) {
          const Pixel p = frame[static_cast<std::size_t>(kIconTop + row.source) * FFX_FRAME_WIDTH +
                                kIconLeft + column.source];
          const double w = row.weight * column.weight;
          for (int c = 0; c < 3; ++c) sum[c] += w * ((p >> (16 - 8 * c)) & 0xFF);
        }
      }
      Pixel out = 0;
      for (int c = 0; c < 3; ++c) {
        const long v = std::lround(sum[c]);
        out |= static_cast<Pixel>(v < 0 ? 0 : v > 255 ? 255 : v) << (16 - 8 * c);
      }
      icon[static_cast<std::size_t>(y) * size + x] = out;
    }
  }
  return icon;
}

std::vector<Pixel> Enlarged(const std::vector<Pixel>& frame, int scale) {
  const int width = FFX_FRAME_WIDTH * scale;
  std::vector<Pixel> out(static_cast<std::size_t>(width) * FFX_FRAME_HEIGHT * scale);
  for (int y = 0; y < FFX_FRAME_HEIGHT * scale; ++y) {
    for (int x = 0; x < width; ++x) {
      out[static_cast<std::size_t>(y) * width + x] =
          frame[static_cast<std::size_t>(y / scale) * FFX_FRAME_WIDTH + x / scale];
    }
  }
  return out;
}

bool Write(const fs::path& path, const std::vector<Pixel>& pixels, int width, int height) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  std::string error;
  if (!ec && PNG_WritePixels(path.string(), pixels.data(), width, height, width, &error)) {
    return true;
  }
  Fail(path.string() + ": " + (ec ? ec.message() : error));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage("too few arguments");
  std::vector<int> sizes;
  for (int i = 3; i < argc; ++i) {
    const int size = ParseSize(argv[i]);
    if (size == 0) {
      return Usage(std::string("not a size from 1 to ") + std::to_string(kLargestIcon) + ": " +
                   argv[i]);
    }
    sizes.push_back(size);
  }

  // The effects module opens the pictures by their bare names in the working directory.
  std::error_code ec;
  const fs::path out = fs::absolute(argv[2], ec);
  if (ec) return Fail(std::string(argv[2]) + ": " + ec.message());
  fs::current_path(argv[1], ec);
  if (ec) return Fail(std::string(argv[1]) + ": " + ec.message());
  if (!FFX_Init()) return Fail(FFX_GetInitError());

  std::vector<Pixel> frame(static_cast<std::size_t>(FFX_FRAME_WIDTH) * FFX_FRAME_HEIGHT, 0);
  for (int i = 0; i < kShownFrame; ++i) FFX_Render(frame.data());

  bool ok = true;
  for (int size : sizes) {
    const std::string theme = std::to_string(size) + "x" + std::to_string(size);
    ok = Write(out / "hicolor" / theme / "apps" / kIconName, Icon(frame, size), size, size) && ok;
  }
  ok = Write(out / "screenshot.png", Enlarged(frame, kScreenshotScale),
             FFX_FRAME_WIDTH * kScreenshotScale, FFX_FRAME_HEIGHT * kScreenshotScale) &&
       ok;
  return ok ? 0 : EXIT_FAILED;
}
