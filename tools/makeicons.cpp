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
//   OUTDIR/ffxdemo.ico                          the same icons for Windows, those of the sizes
//                                               up to 256
// Exit code 0 when every file is written, 1 when the pictures cannot be loaded or a file
// cannot be written, 2 for a wrong command line.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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
const char* const kWindowsIconName = "ffxdemo.ico";
// An icon file's directory gives a side in one byte, 0 standing for 256; from that size on
// an entry is a PNG file, below it a bitmap, as Windows' own icons are.
constexpr int kLargestWindowsIcon = 256;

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

using Bytes = std::vector<unsigned char>;

void PutLittleEndian(Bytes* out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// One entry of an icon file as a bitmap: its header (of twice the height, for the mask below
// the colours), the pixels bottom row first as blue, green, red, alpha, and a mask of one bit
// a pixel, rows padded to 32 bits, all clear: every pixel opaque.
Bytes IconBitmap(const std::vector<Pixel>& icon, int size) {
  constexpr std::uint32_t kHeaderSize = 40;
  const std::uint32_t maskRow = static_cast<std::uint32_t>((size + 31) / 32 * 4);
  const std::uint32_t side = static_cast<std::uint32_t>(size);
  Bytes out;
  PutLittleEndian(&out, kHeaderSize, 4);
  PutLittleEndian(&out, side, 4);
  PutLittleEndian(&out, 2 * side, 4);
  PutLittleEndian(&out, 1, 2);   // planes
  PutLittleEndian(&out, 32, 2);  // bits a pixel
  PutLittleEndian(&out, 0, 4);   // no compression
  PutLittleEndian(&out, side * side * 4 + maskRow * side, 4);
  for (int i = 0; i < 4; ++i) PutLittleEndian(&out, 0, 4);  // resolution, palette
  for (int y = size - 1; y >= 0; --y) {
    for (int x = 0; x < size; ++x) {
      PutLittleEndian(&out, 0xFF000000u | icon[static_cast<std::size_t>(y) * size + x], 4);
    }
  }
  out.insert(out.end(), static_cast<std::size_t>(maskRow) * side, 0);
  return out;
}

struct WindowsIcon {
  int size;
  Bytes image;  // a bitmap, or from kLargestWindowsIcon on a PNG file
};

// The icon file: its header, a directory entry each, then the images in the same order.
bool WriteWindowsIcons(const fs::path& path, const std::vector<WindowsIcon>& icons) {
  constexpr std::uint32_t kHeader = 6, kEntry = 16;
  Bytes out;
  PutLittleEndian(&out, 0, 2);
  PutLittleEndian(&out, 1, 2);  // an icon, not a cursor
  PutLittleEndian(&out, static_cast<std::uint32_t>(icons.size()), 2);
  std::uint32_t offset = kHeader + kEntry * static_cast<std::uint32_t>(icons.size());
  for (const WindowsIcon& icon : icons) {
    const std::uint32_t side =
        icon.size >= kLargestWindowsIcon ? 0 : static_cast<std::uint32_t>(icon.size);
    PutLittleEndian(&out, side, 1);
    PutLittleEndian(&out, side, 1);
    PutLittleEndian(&out, 0, 2);   // no palette
    PutLittleEndian(&out, 1, 2);   // planes
    PutLittleEndian(&out, 32, 2);  // bits a pixel
    PutLittleEndian(&out, static_cast<std::uint32_t>(icon.image.size()), 4);
    PutLittleEndian(&out, offset, 4);
    offset += static_cast<std::uint32_t>(icon.image.size());
  }
  for (const WindowsIcon& icon : icons) out.insert(out.end(), icon.image.begin(), icon.image.end());
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  file.close();
  if (file) return true;
  Fail(path.string() + ": cannot write");
  return false;
}

Bytes ReadAll(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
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
  std::vector<WindowsIcon> windowsIcons;
  for (int size : sizes) {
    const std::string theme = std::to_string(size) + "x" + std::to_string(size);
    const fs::path png = out / "hicolor" / theme / "apps" / kIconName;
    const std::vector<Pixel> icon = Icon(frame, size);
    ok = Write(png, icon, size, size) && ok;
    if (size < kLargestWindowsIcon) {
      windowsIcons.push_back({size, IconBitmap(icon, size)});
    } else if (size == kLargestWindowsIcon) {
      windowsIcons.push_back({size, ReadAll(png)});
    }
  }
  ok = WriteWindowsIcons(out / kWindowsIconName, windowsIcons) && ok;
  ok = Write(out / "screenshot.png", Enlarged(frame, kScreenshotScale),
             FFX_FRAME_WIDTH * kScreenshotScale, FFX_FRAME_HEIGHT * kScreenshotScale) &&
       ok;
  return ok ? 0 : EXIT_FAILED;
}
