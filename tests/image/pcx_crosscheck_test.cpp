// The reader against files written by real writers: Pillow and ImageMagick turn a PNG of known
// pixels into PCX pictures (8-bit with a palette, and 24-bit as three planes), of odd and even
// widths; our decode must give back the source pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "image/pcx.h"
#include "png/pngio.h"
#include "tests/image/pcx_fixture.h"

namespace {

// A python3 that has Pillow and the ImageMagick command, as the build found them.
const char* const kPython = FFX_TEST_PYTHON;
const char* const kConvert = FFX_CONVERT;

enum class Writer { kPillow, kImageMagick };
enum class Kind { kRgb, kIndexed };

struct CrossCase {
  Writer writer;
  Kind kind;
  int width;
  int height;
};

void PrintTo(const CrossCase& c, std::ostream* os) {
  *os << (c.writer == Writer::kPillow ? "pillow " : "imagemagick ")
      << (c.kind == Kind::kRgb ? "24-bit " : "8-bit ") << c.width << " x " << c.height;
}

// Source pixels: for the 8-bit case drawn from 200 colours so that the writer keeps each one.
std::vector<std::uint32_t> Source(const CrossCase& c) {
  std::vector<std::uint32_t> pixels = pcxtest::TestPixels(c.width, c.height, 7);
  if (c.kind == Kind::kIndexed) {
    for (std::uint32_t& p : pixels) {
      const std::uint32_t i = (p ^ p >> 11) % 200;
      p = (i * 0x9E3779B1u >> 8) & 0xFFFFFFu;
    }
  }
  return pixels;
}

std::string Command(const CrossCase& c, const std::string& png, const std::string& pcx) {
  if (c.writer == Writer::kPillow) {
    const char* convert =
        c.kind == Kind::kRgb ? "im.convert('RGB')"
                             : "im.convert('RGB').convert('P', palette=Image.ADAPTIVE, colors=256)";
    return std::string(kPython) +
           " -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); " + convert +
           ".save(sys.argv[2])\" '" + png + "' '" + pcx + "'";
  }
  return std::string(kConvert) + " '" + png + "' -type " +
         (c.kind == Kind::kRgb ? "TrueColor" : "Palette") + " '" + pcx + "'";
}

// The picture decoded as 0x00RRGGBB pixels, 8-bit ones through their palette.
std::vector<std::uint32_t> Decode(const std::string& path, int planes, PcxInfo* info) {
  const std::size_t count = static_cast<std::size_t>(info->width) * info->height;
  std::vector<std::uint32_t> pixels(count);
  if (planes == PCX_PLANES_RGB) {
    EXPECT_EQ(PCX_Load(path.c_str(), pixels.data(), count * 4, nullptr, info, nullptr), 1);
    return pixels;
  }
  std::vector<unsigned char> indices(count);
  unsigned char palette[PCX_PALETTE_BYTES] = {};
  PcxStatus status = PCX_OK;
  EXPECT_EQ(PCX_Load(path.c_str(), indices.data(), count, palette, info, &status), 1)
      << PCX_StatusText(status);
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char* e = palette + indices[i] * 3;
    pixels[i] =
        static_cast<std::uint32_t>(e[0]) << 16 | static_cast<std::uint32_t>(e[1]) << 8 | e[2];
  }
  return pixels;
}

class CrossCheck : public ::testing::TestWithParam<CrossCase> {};

TEST_P(CrossCheck, DecodeEqualsTheSourcePixels) {
  const CrossCase& c = GetParam();
  const std::string stem = std::string(c.writer == Writer::kPillow ? "pillow" : "magick") +
                           (c.kind == Kind::kRgb ? "-rgb-" : "-p8-") + std::to_string(c.width) +
                           "x" + std::to_string(c.height);
  const std::string png = stem + ".png";
  const std::string pcx = stem + ".pcx";
  const std::vector<std::uint32_t> source = Source(c);
  std::string error;
  ASSERT_TRUE(PNG_WritePixels(png, source.data(), c.width, c.height, c.width, &error)) << error;
  std::remove(pcx.c_str());
  const std::string command = Command(c, png, pcx);
  ASSERT_EQ(std::system(command.c_str()), 0) << "writer failed: " << command;

  PcxInfo info{};
  PcxStatus status = PCX_OK;
  ASSERT_EQ(PCX_ReadInfo(pcx.c_str(), &info, &status), 1) << PCX_StatusText(status);
  const int planes = c.kind == Kind::kRgb ? PCX_PLANES_RGB : PCX_PLANES_INDEXED;
  ASSERT_EQ(info.planes, planes);
  ASSERT_EQ(info.width, c.width);
  ASSERT_EQ(info.height, c.height);
  ASSERT_NE(info.encoding, 0);
  const std::vector<std::uint32_t> decoded = Decode(pcx, planes, &info);
  ASSERT_EQ(decoded.size(), source.size());
  for (std::size_t i = 0; i < source.size(); ++i) {
    ASSERT_EQ(decoded[i], source[i]) << "pixel " << i % c.width << ", " << i / c.width
                                     << " (bytes per line " << info.bytesPerLine << ")";
  }
}

std::vector<CrossCase> AllCases() {
  std::vector<CrossCase> cases;
  for (Writer w : {Writer::kPillow, Writer::kImageMagick}) {
    for (Kind k : {Kind::kRgb, Kind::kIndexed}) {
      for (int width : {1, 2, 7, 64, 321}) {
        // Pillow's 24-bit writer drops plane lines of a one-pixel-wide picture (its own reader
        // refuses the file too), so that pair is left out.
        if (w == Writer::kPillow && k == Kind::kRgb && width == 1) continue;
        cases.push_back({w, k, width, 5});
      }
    }
  }
  cases.push_back({Writer::kPillow, Kind::kRgb, 320, 240});
  cases.push_back({Writer::kImageMagick, Kind::kRgb, 300, 12});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Writers, CrossCheck, ::testing::ValuesIn(AllCases()), [](const auto& p) {
  return std::string(p.param.writer == Writer::kPillow ? "Pillow" : "ImageMagick") +
         (p.param.kind == Kind::kRgb ? "_24bit_" : "_8bit_") + std::to_string(p.param.width) + "x" +
         std::to_string(p.param.height);
});

}  // namespace
