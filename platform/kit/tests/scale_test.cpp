// The scale step against a pixel-by-pixel reference: every output pixel, the bytes past
// each row's end, the rows past the output, and the outputs it must refuse; at any scale,
// sharp and smooth, against the presentation rule's PresentedPixel.
#include "platform/kit/scale.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t kCanary = 0xA5C3E1F7u;
constexpr std::uint8_t kCanaryByte = 0x5A;
constexpr int kGuardRows = 2;  // rows of canaries kept after the output

// A picture whose every pixel differs from its neighbours, so a pixel taken from the
// wrong place shows.
// One output row and a word past it that no row may be written into.
std::vector<std::uint32_t> GarbageRow(int width) {
  return std::vector<std::uint32_t>(static_cast<std::size_t>(width) + 1, kCanary);
}

struct Source {
  int width, height, pitch;
  std::vector<std::uint8_t> bytes;

  Source(int w, int h, int padding) : width(w), height(h), pitch(w * 4 + padding) {
    bytes.assign(static_cast<std::size_t>(pitch) * h, kCanaryByte);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const std::uint32_t pixel = 0x00010000u * static_cast<std::uint32_t>(y + 1) +
                                    static_cast<std::uint32_t>(x + 1) * 0x00000101u;
        std::memcpy(&bytes[static_cast<std::size_t>(y) * pitch + x * 4], &pixel, 4);
      }
    }
  }
  std::uint32_t At(int x, int y) const {
    std::uint32_t pixel;
    std::memcpy(&pixel, &bytes[static_cast<std::size_t>(y) * pitch + x * 4], 4);
    return pixel;
  }
  plat::ScaleSource View() const { return {bytes.data(), width, height, pitch}; }
};

// An output filled with canaries, with canary rows after it.
struct Output {
  int width, height, pitch;
  std::vector<std::uint8_t> bytes;

  Output(int w, int h, int padding) : width(w), height(h), pitch(w * 4 + padding) {
    bytes.assign(static_cast<std::size_t>(pitch) * (h + kGuardRows), kCanaryByte);
  }
  std::uint32_t At(int x, int y) const {
    std::uint32_t pixel;
    std::memcpy(&pixel, &bytes[static_cast<std::size_t>(y) * pitch + x * 4], 4);
    return pixel;
  }
  plat::ScaleOutput View() { return {bytes.data(), width, height, pitch}; }
  bool Untouched() const {
    for (std::uint8_t b : bytes) {
      if (b != kCanaryByte) return false;
    }
    return true;
  }
  // Fails where the step wrote into the padding of row `y`.
  void ExpectRowPaddingUntouched(int y) const {
    for (int b = width * 4; b < pitch; ++b) {
      ASSERT_EQ(bytes[static_cast<std::size_t>(y) * pitch + b], kCanaryByte)
          << "padding of row " << y;
    }
  }
  // Fails where the step wrote past its last row.
  void ExpectNothingPastTheEnd() const {
    for (std::size_t b = static_cast<std::size_t>(pitch) * height; b < bytes.size(); ++b) {
      ASSERT_EQ(bytes[b], kCanaryByte) << "written past the last row";
    }
  }
};

struct ScaleCase {
  int sourceWidth, sourceHeight, sourcePadding;
  int outWidth, outHeight, outPadding;
  int scale, x, y;  // where the picture must land
};

constexpr plat::Presentation kWholeSharp{plat::ScaleMode::kInteger, plat::Sampling::kSharp};

// The default presentation: each source pixel a square of the whole-number scale.
TEST(ScaleToOutput, AtAWholeScaleEveryOutputPixelIsItsSourcePixelOrBlack) {
  const ScaleCase cases[] = {
      // The demo's mode on the screens people have.
      {320, 240, 0, 320, 240, 0, 1, 0, 0},
      {320, 240, 0, 640, 480, 0, 2, 0, 0},
      {320, 240, 0, 1024, 768, 0, 3, 32, 24},
      {320, 240, 0, 1280, 1024, 0, 4, 0, 32},
      {320, 240, 0, 1920, 1080, 0, 4, 320, 60},
      {320, 240, 0, 1366, 768, 0, 3, 203, 24},
      {320, 240, 0, 2560, 1440, 0, 6, 320, 0},
      {320, 240, 0, 3840, 2160, 0, 9, 480, 0},
      // Pitches past the row's end, also ones that are no whole number of pixels.
      {320, 240, 64, 1024, 768, 128, 3, 32, 24},
      {7, 5, 3, 40, 23, 5, 4, 6, 1},
      // Widths that are no multiple of four pixels: four at a time, then the rest.
      {5, 3, 0, 11, 7, 0, 2, 0, 0},
      {7, 5, 2, 22, 16, 0, 3, 0, 0},
      // Small pictures: the scales without a loop of their own, odd leftovers.
      {3, 2, 0, 10, 7, 0, 3, 0, 0},
      {3, 2, 0, 17, 13, 1, 5, 1, 1},
      {2, 3, 0, 23, 29, 0, 9, 2, 1},
      {1, 1, 0, 1, 1, 0, 1, 0, 0},
      {1, 1, 0, 4, 9, 0, 4, 0, 2},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sourceWidth << "x" << c.sourceHeight << " onto "
                                    << c.outWidth << "x" << c.outHeight);
    const Source source(c.sourceWidth, c.sourceHeight, c.sourcePadding);
    Output output(c.outWidth, c.outHeight, c.outPadding);
    plat::ScaleScratch scratch;
    ASSERT_TRUE(plat::ScaleToOutput(source.View(), output.View(), kWholeSharp, scratch));
    const int width = c.sourceWidth * c.scale;
    const int height = c.sourceHeight * c.scale;
    for (int y = 0; y < c.outHeight; ++y) {
      for (int x = 0; x < c.outWidth; ++x) {
        const bool inside = x >= c.x && x < c.x + width && y >= c.y && y < c.y + height;
        const std::uint32_t want = inside ? source.At((x - c.x) / c.scale, (y - c.y) / c.scale) : 0;
        ASSERT_EQ(output.At(x, y), want) << "at " << x << ", " << y;
      }
      output.ExpectRowPaddingUntouched(y);
    }
    output.ExpectNothingPastTheEnd();
  }
}

// The scratch is the caller's and shared between sizes: what a larger output left in its row
// must not reach a smaller one's borders.
TEST(ScaleToOutput, ARowUsedForAnotherSizeLeavesNothingBehind) {
  const Source source(320, 240, 0);
  plat::ScaleScratch scratch;
  Output large(1920, 1080, 0);
  ASSERT_TRUE(plat::ScaleToOutput(source.View(), large.View(), kWholeSharp, scratch));
  Output small(1024, 768, 0);
  ASSERT_TRUE(plat::ScaleToOutput(source.View(), small.View(), kWholeSharp, scratch));
  for (int y = 0; y < 768; ++y) {
    for (int x : {0, 31, 992, 1023}) ASSERT_EQ(small.At(x, y), 0u) << x << ", " << y;
  }
  EXPECT_EQ(small.At(32, 24), source.At(0, 0));
  EXPECT_EQ(small.At(991, 743), source.At(319, 239));
}

TEST(ScaleToOutput, RefusesWhatItCannotWriteAndWritesNothing) {
  const Source source(320, 240, 0);
  struct Refusal {
    const char* what;
    plat::ScaleSource in;
    int outWidth, outHeight, outPitchShort;
    bool nullOutput;
  };
  const plat::ScaleSource good = source.View();
  const Refusal cases[] = {
      {"output pitch shorter than its row", good, 640, 480, 1, false},
      {"source pitch shorter than its row", {good.pixels, 320, 240, 1279}, 640, 480, 0, false},
      {"no source pixels", {nullptr, 320, 240, 1280}, 640, 480, 0, false},
      {"source of no width", {good.pixels, 0, 240, 1280}, 640, 480, 0, false},
      {"source of negative height", {good.pixels, 320, -1, 1280}, 640, 480, 0, false},
      {"no output pixels", good, 640, 480, 0, true},
      {"output wider than the step writes", good, plat::kScaleMaxOutputWidth + 1, 240, 0, false},
  };
  for (const plat::Sampling sampling : {plat::Sampling::kSharp, plat::Sampling::kSmooth}) {
    for (const Refusal& c : cases) {
      SCOPED_TRACE(c.what);
      Output output(c.outWidth, c.outHeight, 0);
      plat::ScaleOutput view = output.View();
      view.pitch -= c.outPitchShort;
      if (c.nullOutput) view.pixels = nullptr;
      plat::ScaleScratch scratch;
      EXPECT_FALSE(plat::ScaleToOutput(c.in, view, {plat::ScaleMode::kInteger, sampling}, scratch));
      EXPECT_TRUE(output.Untouched());
    }
  }
}

// ---- The step at any scale, sharp and smooth, against the rule pixel by pixel ----

struct PresentCase {
  int sourceWidth, sourceHeight, sourcePadding;
  int outWidth, outHeight, outPadding;
  plat::ScaleMode scale;
};

// The outputs that each path of the step meets: whole-number scales (one on each axis too),
// scales between whole numbers, outputs smaller than the frame, odd widths for the vector
// mixing, padded pitches, and sharp runs of one to four vector stores a frame pixel and
// longer.
constexpr PresentCase kPresentCases[] = {
    {320, 240, 0, 1024, 768, 0, plat::ScaleMode::kInteger},
    {320, 240, 0, 1366, 768, 0, plat::ScaleMode::kAspect},
    {320, 240, 0, 1920, 1080, 0, plat::ScaleMode::kAspect},
    {320, 240, 0, 1366, 768, 0, plat::ScaleMode::kStretch},
    {320, 240, 64, 640, 720, 16, plat::ScaleMode::kStretch},
    {320, 240, 0, 800, 600, 0, plat::ScaleMode::kAspect},
    {320, 240, 0, 300, 200, 0, plat::ScaleMode::kInteger},
    {320, 240, 0, 100, 700, 0, plat::ScaleMode::kStretch},
    {7, 5, 3, 23, 17, 5, plat::ScaleMode::kStretch},
    {7, 5, 3, 23, 17, 5, plat::ScaleMode::kAspect},
    {5, 3, 0, 13, 6, 0, plat::ScaleMode::kStretch},
    {1, 1, 0, 5, 3, 0, plat::ScaleMode::kStretch},
    {3, 2, 0, 1, 1, 0, plat::ScaleMode::kStretch},
    {9, 4, 0, 31, 4, 4, plat::ScaleMode::kStretch},
    {7, 5, 3, 40, 11, 5, plat::ScaleMode::kStretch},
    {7, 5, 0, 80, 9, 0, plat::ScaleMode::kStretch},
    {6, 3, 0, 95, 4, 8, plat::ScaleMode::kStretch},
    {5, 3, 0, 100, 4, 0, plat::ScaleMode::kStretch},
};

TEST(ScaleToOutputWithPresentation, EveryOutputPixelIsWhatTheRuleShows) {
  for (plat::Sampling sampling : {plat::Sampling::kSharp, plat::Sampling::kSmooth}) {
    for (const PresentCase& c : kPresentCases) {
      SCOPED_TRACE(testing::Message()
                   << (sampling == plat::Sampling::kSharp ? "sharp " : "smooth ") << c.sourceWidth
                   << "x" << c.sourceHeight << " onto " << c.outWidth << "x" << c.outHeight
                   << " scaling " << static_cast<int>(c.scale));
      const Source source(c.sourceWidth, c.sourceHeight, c.sourcePadding);
      Output output(c.outWidth, c.outHeight, c.outPadding);
      plat::ScaleScratch scratch;
      ASSERT_TRUE(plat::ScaleToOutput(source.View(), output.View(), {c.scale, sampling}, scratch));
      const plat::Rect dest =
          plat::PresentRect(c.outWidth, c.outHeight, c.sourceWidth, c.sourceHeight, c.scale);
      for (int y = 0; y < c.outHeight; ++y) {
        for (int x = 0; x < c.outWidth; ++x) {
          ASSERT_EQ(output.At(x, y), plat::PresentedPixel(source.View(), dest, sampling, x, y))
              << "at " << x << ", " << y;
        }
        output.ExpectRowPaddingUntouched(y);
      }
      output.ExpectNothingPastTheEnd();
    }
  }
}

// The rule itself, at the points that pin it: sharp takes the pixel under the centre,
// smooth mixes the neighbours, black lies around the picture.
TEST(PresentedPixel, SharpTakesThePixelUnderTheCentreSmoothMixesItsNeighbours) {
  const Source source(4, 2, 0);
  const plat::Rect dest{1, 0, 6, 4};  // 1.5 x 2 output pixels a frame pixel
  using plat::Sampling;
  EXPECT_EQ(plat::PresentedPixel(source.View(), dest, Sampling::kSharp, 0, 0), 0u);
  EXPECT_EQ(plat::PresentedPixel(source.View(), dest, Sampling::kSharp, 7, 3), 0u);
  // Output column 2 (dest column 1): centre 1.5 / 1.5 = frame column 1.
  EXPECT_EQ(plat::PresentedPixel(source.View(), dest, Sampling::kSharp, 2, 0), source.At(1, 0));
  EXPECT_EQ(plat::PresentedPixel(source.View(), dest, Sampling::kSharp, 3, 2), source.At(1, 1));
  // Dest column 1 smooth: centre at frame column 0.5 - exactly between 0 and 1; row 0's
  // centre lies above the first row's, which holds it.
  EXPECT_EQ(
      plat::PresentedPixel(source.View(), dest, Sampling::kSmooth, 2, 0),
      plat::MixPixels(source.At(0, 0), source.At(1, 0), source.At(0, 0), source.At(1, 0), 64, 0));
  // The last output pixel of dest sits past the last frame pixel's centre: that pixel alone.
  EXPECT_EQ(plat::PresentedPixel(source.View(), dest, Sampling::kSmooth, 6, 3), source.At(3, 1));
}

// The scratch is the caller's and kept between outputs of other sizes, samplings and places:
// nothing left in it from one output reaches the next.
TEST(ScaleToOutputWithPresentation, ScratchKeptAcrossSizesLeavesNothingBehind) {
  Source source(320, 240, 0);
  plat::ScaleScratch scratch;
  const PresentCase sequence[] = {
      {320, 240, 0, 1920, 1080, 0, plat::ScaleMode::kStretch},
      {320, 240, 0, 1366, 768, 0, plat::ScaleMode::kAspect},
      {320, 240, 0, 1366, 768, 0, plat::ScaleMode::kStretch},
      {320, 240, 0, 800, 600, 0, plat::ScaleMode::kInteger},
  };
  for (plat::Sampling sampling : {plat::Sampling::kSmooth, plat::Sampling::kSharp}) {
    for (const PresentCase& c : sequence) {
      Output output(c.outWidth, c.outHeight, 0);
      ASSERT_TRUE(plat::ScaleToOutput(source.View(), output.View(), {c.scale, sampling}, scratch));
      const plat::Rect dest = plat::PresentRect(c.outWidth, c.outHeight, 320, 240, c.scale);
      for (int y = 0; y < c.outHeight; y += 7) {
        for (int x = 0; x < c.outWidth; ++x) {
          ASSERT_EQ(output.At(x, y), plat::PresentedPixel(source.View(), dest, sampling, x, y))
              << c.outWidth << "x" << c.outHeight << " at " << x << ", " << y;
        }
      }
    }
    // A new frame in the same memory: nothing mixed from the old one is kept.
    source.bytes.assign(source.bytes.size(), 0x33);
    Output output(1366, 768, 0);
    ASSERT_TRUE(plat::ScaleToOutput(source.View(), output.View(),
                                    {plat::ScaleMode::kStretch, sampling}, scratch));
    EXPECT_EQ(output.At(700, 400), 0x33333333u);
    source = Source(320, 240, 0);
  }
}

// A row at a time, as F12's writer asks for them: each row is the rule's, with nothing
// written past the row, and rows asked for out of order are the same.
TEST(ScaleRowToRect, EachRowIsWhatTheRuleShowsAndNothingPastIt) {
  for (plat::Sampling sampling : {plat::Sampling::kSharp, plat::Sampling::kSmooth}) {
    for (const PresentCase& c : kPresentCases) {
      SCOPED_TRACE(testing::Message()
                   << (sampling == plat::Sampling::kSharp ? "sharp " : "smooth ") << c.sourceWidth
                   << "x" << c.sourceHeight << " onto " << c.outWidth << "x" << c.outHeight);
      const Source source(c.sourceWidth, c.sourceHeight, c.sourcePadding);
      const plat::Rect dest =
          plat::PresentRect(c.outWidth, c.outHeight, c.sourceWidth, c.sourceHeight, c.scale);
      plat::ScaleScratch scratch;
      std::vector<int> order;
      for (int y = 0; y < c.outHeight; ++y) order.push_back(y);
      for (int y = c.outHeight - 1; y > 0; y -= 2) order.push_back(y);
      for (const int y : order) {
        std::vector<std::uint32_t> row = GarbageRow(c.outWidth);
        ASSERT_TRUE(plat::ScaleRowToRect(source.View(), c.outWidth, c.outHeight, dest, sampling, y,
                                         row.data(), scratch));
        for (int x = 0; x < c.outWidth; ++x) {
          ASSERT_EQ(row[static_cast<std::size_t>(x)],
                    plat::PresentedPixel(source.View(), dest, sampling, x, y))
              << "at " << x << ", " << y;
        }
        ASSERT_EQ(row.back(), kCanary) << "written past row " << y;
      }
    }
  }
  // Row 0 of a new frame in the same memory forgets the rows mixed from the old one.
  Source source(32, 24, 0);
  const plat::Rect dest{0, 0, 50, 37};
  plat::ScaleScratch scratch;
  std::vector<std::uint32_t> row(50);
  ASSERT_TRUE(plat::ScaleRowToRect(source.View(), 50, 37, dest, plat::Sampling::kSmooth, 0,
                                   row.data(), scratch));
  source.bytes.assign(source.bytes.size(), 0x33);
  ASSERT_TRUE(plat::ScaleRowToRect(source.View(), 50, 37, dest, plat::Sampling::kSmooth, 0,
                                   row.data(), scratch));
  EXPECT_EQ(row[25], 0x33333333u);
  // Refused, nothing written: a row outside the output, a place off it, a width too large.
  struct Refused {
    int width, height, y;
    plat::Rect dest;
  };
  const Refused refused[] = {
      {50, 37, -1, dest},
      {50, 37, 37, dest},
      {50, 36, 0, dest},
      {49, 37, 0, dest},
      {plat::kScaleMaxOutputWidth + 1, 37, 0, dest},
  };
  for (const Refused& r : refused) {
    std::vector<std::uint32_t> untouched = GarbageRow(r.width);
    EXPECT_FALSE(plat::ScaleRowToRect(source.View(), r.width, r.height, r.dest,
                                      plat::Sampling::kSharp, r.y, untouched.data(), scratch));
    EXPECT_EQ(untouched, GarbageRow(r.width));
  }
}

TEST(ScaleToRect, RefusesAPlaceOffTheOutputAndWritesNothing) {
  const Source source(320, 240, 0);
  const plat::Rect places[] = {
      {0, 0, 0, 240},   {0, 0, 320, 0},   {-1, 0, 320, 240}, {0, -1, 320, 240},
      {1, 0, 640, 480}, {0, 1, 640, 480}, {0, 0, 641, 480},
  };
  for (const plat::Rect& dest : places) {
    SCOPED_TRACE(testing::Message()
                 << dest.x << ", " << dest.y << " " << dest.width << "x" << dest.height);
    Output output(640, 480, 0);
    plat::ScaleScratch scratch;
    EXPECT_FALSE(
        plat::ScaleToRect(source.View(), output.View(), dest, plat::Sampling::kSmooth, scratch));
    EXPECT_TRUE(output.Untouched());
  }
  Output wide(plat::kScaleMaxOutputWidth + 1, 1, 0);
  plat::ScaleScratch scratch;
  EXPECT_FALSE(plat::ScaleToOutput(source.View(), wide.View(),
                                   {plat::ScaleMode::kStretch, plat::Sampling::kSharp}, scratch));
  EXPECT_TRUE(wide.Untouched());
}

}  // namespace
