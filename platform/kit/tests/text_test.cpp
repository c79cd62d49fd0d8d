// The text routine: its width is the sum of the advances, glyph pixels take the ink, the
// paper fills whole cells, and nothing outside the canvas is touched when text runs past
// any of its edges (canvases here sit inside a larger buffer whose margins are canaries).
#include "platform/kit/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kCanary = 0xA5A5A5A5u;
constexpr std::uint32_t kGround = 0x00123456u;
constexpr std::uint32_t kInk = 0x00FFFFFFu;
constexpr std::uint32_t kPaper = 0x00000080u;

// A canvas of width x height inside a buffer with `margin` canary pixels on every side,
// and canaries in the row padding too.
struct Framed {
  int width;
  int height;
  int margin;
  int stride;  // pixels from row to row, padding included
  std::vector<std::uint32_t> buffer;

  Framed(int w, int h, int m = 8, int padding = 5)
      : width(w),
        height(h),
        margin(m),
        stride(w + 2 * m + padding),
        buffer(static_cast<std::size_t>(stride) * static_cast<std::size_t>(h + 2 * m), kCanary) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) At(x, y) = kGround;
    }
  }
  std::uint32_t& At(int x, int y) {
    return buffer[static_cast<std::size_t>((y + margin) * stride + x + margin)];
  }
  plat::TextCanvas Canvas() {
    return {reinterpret_cast<std::uint8_t*>(&At(0, 0)), width, height,
            static_cast<std::ptrdiff_t>(stride) * 4};
  }
  // Pixels outside the canvas that are no longer canaries.
  int Trampled() const {
    int count = 0;
    for (int y = 0; y < height + 2 * margin; ++y) {
      for (int x = 0; x < stride; ++x) {
        const bool inside = y >= margin && y < margin + height && x >= margin && x < margin + width;
        if (!inside && buffer[static_cast<std::size_t>(y * stride + x)] != kCanary) ++count;
      }
    }
    return count;
  }
  int Count(std::uint32_t value) {
    int count = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) count += At(x, y) == value ? 1 : 0;
    }
    return count;
  }
};

TEST(Text, WidthIsTheSumOfTheAdvancesAndUnknownCharactersAreQuestionMarks) {
  const std::string text = "60.0 fps";
  int sum = 0;
  for (char c : text) sum += plat::GlyphOf(c).advance;
  EXPECT_EQ(plat::TextWidth(text.data(), static_cast<int>(text.size())), sum);
  EXPECT_EQ(&plat::GlyphOf('\x01'), &plat::GlyphOf('?'));
  EXPECT_EQ(&plat::GlyphOf('\xE9'), &plat::GlyphOf('?'));
  EXPECT_EQ(plat::TextWidth(text.data(), 0), 0);
}

TEST(Text, InkOnlyWhereGlyphsArePaperOnWholeCells) {
  const std::string text = "Hi";
  Framed plain(64, 32);
  plat::DrawText(plain.Canvas(), 2, 3, text.data(), 2, kInk);
  EXPECT_GT(plain.Count(kInk), 0);
  EXPECT_EQ(plain.Count(kInk) + plain.Count(kGround), 64 * 32);

  Framed opaque(64, 32);
  plat::DrawText(opaque.Canvas(), 2, 3, text.data(), 2, kInk, &kPaper);
  const int cells = plat::TextWidth(text.data(), 2) * plat::TextLineHeight();
  EXPECT_EQ(opaque.Count(kInk), plain.Count(kInk));
  EXPECT_EQ(opaque.Count(kInk) + opaque.Count(kPaper), cells);
  EXPECT_EQ(opaque.At(2, 3), kPaper);  // the first cell's top-left corner
  EXPECT_EQ(opaque.At(1, 3), kGround);
  EXPECT_EQ(opaque.At(2, 2), kGround);
}

struct ClipCase {
  const char* name;
  int x;
  int y;
};

class TextClip : public testing::TestWithParam<ClipCase> {};

TEST_P(TextClip, NothingOutsideTheCanvasIsWritten) {
  const ClipCase& c = GetParam();
  const std::string text = "W@g|Q_j";
  Framed framed(20, 10);
  plat::DrawText(framed.Canvas(), c.x, c.y, text.data(), static_cast<int>(text.size()), kInk,
                 &kPaper);
  EXPECT_EQ(framed.Trampled(), 0);
  EXPECT_GT(framed.Count(kPaper) + framed.Count(kInk), 0) << "the visible part was drawn";
}

INSTANTIATE_TEST_SUITE_P(Edges, TextClip,
                         testing::Values(ClipCase{"left", -7, 0}, ClipCase{"right", 12, 0},
                                         ClipCase{"top", 0, -6}, ClipCase{"bottom", 0, 5},
                                         ClipCase{"corner", 15, 7}, ClipCase{"wider", -3, -2}),
                         [](const testing::TestParamInfo<ClipCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
