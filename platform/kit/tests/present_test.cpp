// The presentation rule: where each scaling puts the picture, which frame pixels each output
// pixel is taken from, how four of them mix, and where the window opens.
#include "platform/kit/present.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace {

using plat::Rect;
using plat::ScaleMode;

constexpr int kModeWidth = 320;
constexpr int kModeHeight = 240;

struct RectCase {
  ScaleMode scale;
  int outWidth, outHeight;
  Rect want;
};

TEST(PresentRect, PlacesThePictureAsTheTableSays) {
  const RectCase cases[] = {
      // The whole-number scale on the common desktop sizes, with the wide bars of 1366 x 768.
      {ScaleMode::kInteger, 1920, 1080, {320, 60, 1280, 960}},
      {ScaleMode::kInteger, 1366, 768, {203, 24, 960, 720}},
      {ScaleMode::kInteger, 2560, 1440, {320, 0, 1920, 1440}},
      {ScaleMode::kInteger, 3840, 2160, {480, 0, 2880, 2160}},
      {ScaleMode::kInteger, 800, 600, {80, 60, 640, 480}},
      // Exactly the mode, and a scale just short of the next one.
      {ScaleMode::kInteger, 320, 240, {0, 0, 320, 240}},
      {ScaleMode::kInteger, 959, 719, {159, 119, 640, 480}},
      // Smaller than the mode on either side: the shape kept, as aspect places it.
      {ScaleMode::kInteger, 160, 120, {0, 0, 160, 120}},
      {ScaleMode::kInteger, 300, 100, {83, 0, 133, 100}},
      {ScaleMode::kInteger, 160, 240, {0, 60, 160, 120}},
      {ScaleMode::kInteger, 1000, 200, {367, 0, 266, 200}},
      {ScaleMode::kInteger, 1, 1, {0, 0, 1, 1}},
      // A phone held upright, and a page smaller than the mode.
      {ScaleMode::kInteger, 1170, 2532, {105, 906, 960, 720}},
      {ScaleMode::kInteger, 300, 200, {17, 0, 266, 200}},
      // The shape kept at any scale: the height limits, the width limits, both at once.
      {ScaleMode::kAspect, 1920, 1080, {240, 0, 1440, 1080}},
      {ScaleMode::kAspect, 1366, 768, {171, 0, 1024, 768}},
      {ScaleMode::kAspect, 800, 600, {0, 0, 800, 600}},
      {ScaleMode::kAspect, 1000, 1000, {0, 125, 1000, 750}},
      {ScaleMode::kAspect, 2532, 1170, {486, 0, 1560, 1170}},
      // A free side of 750.75, of 66.67, of 958.67 and of 877.5 pixels, cut down to whole
      // pixels.
      {ScaleMode::kAspect, 1001, 1000, {0, 125, 1001, 750}},
      {ScaleMode::kAspect, 100, 50, {17, 0, 66, 50}},
      {ScaleMode::kAspect, 959, 719, {0, 0, 958, 719}},
      {ScaleMode::kAspect, 1170, 2532, {0, 827, 1170, 877}},
      // Smaller than the mode, and the smallest output.
      {ScaleMode::kAspect, 160, 100, {13, 0, 133, 100}},
      {ScaleMode::kAspect, 1, 1, {0, 0, 1, 1}},
      // All of the output, whatever its shape.
      {ScaleMode::kStretch, 1366, 768, {0, 0, 1366, 768}},
      {ScaleMode::kStretch, 100, 700, {0, 0, 100, 700}},
  };
  for (const RectCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << static_cast<int>(c.scale) << ": " << c.outWidth << " x " << c.outHeight);
    const Rect rect = plat::PresentRect(c.outWidth, c.outHeight, kModeWidth, kModeHeight, c.scale);
    EXPECT_EQ(rect.x, c.want.x);
    EXPECT_EQ(rect.y, c.want.y);
    EXPECT_EQ(rect.width, c.want.width);
    EXPECT_EQ(rect.height, c.want.height);
  }
}

// On every output up to 2000 pixels a side: the shape kept is centred, reaches two opposite
// edges, and its free side is the mode's shape's cut down to whole pixels (less than one
// pixel short).
TEST(PresentRect, AspectIsTheLargestCentredRectangleOfTheModesShape) {
  for (int w = 4; w <= 2000; w += 7) {
    for (int h = 3; h <= 2000; h += 11) {
      const Rect r = plat::PresentRect(w, h, kModeWidth, kModeHeight, ScaleMode::kAspect);
      ASSERT_TRUE(r.width == w || r.height == h) << w << " x " << h;
      ASSERT_LE(r.width, w);
      ASSERT_LE(r.height, h);
      ASSERT_EQ(r.x, (w - r.width) / 2);
      ASSERT_EQ(r.y, (h - r.height) / 2);
      // The free side times the mode's other side falls short of the exact shape by less
      // than the mode's side along the free one.
      if (r.width == w) {
        const int shortBy = r.width * kModeHeight - r.height * kModeWidth;
        ASSERT_TRUE(shortBy >= 0 && shortBy < kModeWidth) << w << " x " << h;
      } else {
        const int shortBy = r.height * kModeWidth - r.width * kModeHeight;
        ASSERT_TRUE(shortBy >= 0 && shortBy < kModeHeight) << w << " x " << h;
      }
    }
  }
}

// Over a sweep of outputs: the whole-number scale is centred, the largest that fits, and
// below the mode's size on either side it is the shape kept at any scale.
TEST(PresentRect, IntegerIsTheLargestWholeScaleCentred) {
  for (int w = 1; w <= 4000; w += 13) {
    for (int h = 1; h <= 2400; h += 11) {
      SCOPED_TRACE(testing::Message() << w << " x " << h);
      const Rect r = plat::PresentRect(w, h, kModeWidth, kModeHeight, ScaleMode::kInteger);
      if (w < kModeWidth || h < kModeHeight) {
        const Rect aspect = plat::PresentRect(w, h, kModeWidth, kModeHeight, ScaleMode::kAspect);
        ASSERT_TRUE(r.x == aspect.x && r.y == aspect.y && r.width == aspect.width &&
                    r.height == aspect.height);
        continue;
      }
      ASSERT_EQ(r.x, (w - r.width) / 2);
      ASSERT_EQ(r.y, (h - r.height) / 2);
      ASSERT_EQ(r.width % kModeWidth, 0);
      const int scale = r.width / kModeWidth;
      ASSERT_EQ(r.height, kModeHeight * scale);
      ASSERT_LE(r.width, w);
      ASSERT_LE(r.height, h);
      ASSERT_TRUE(kModeWidth * (scale + 1) > w || kModeHeight * (scale + 1) > h);
    }
  }
}

TEST(PresentRect, EmptyForSizesThatAreNotPositive) {
  const int sizes[][4] = {{0, 1080, 320, 240},
                          {1920, 0, 320, 240},
                          {1920, 1080, 0, 240},
                          {1920, 1080, 320, -1},
                          {-5, -5, 320, 240}};
  for (ScaleMode scale : {ScaleMode::kInteger, ScaleMode::kAspect, ScaleMode::kStretch}) {
    for (const auto& s : sizes) {
      const Rect r = plat::PresentRect(s[0], s[1], s[2], s[3], scale);
      EXPECT_EQ(r.width, 0);
      EXPECT_EQ(r.height, 0);
    }
  }
}

TEST(IsWholeScale, OnlyAWholeNumberOfPixelsOnBothAxes) {
  EXPECT_TRUE(plat::IsWholeScale({0, 0, 960, 720}, kModeWidth, kModeHeight));
  EXPECT_TRUE(plat::IsWholeScale({0, 0, 640, 720}, kModeWidth, kModeHeight));  // 2 x 3
  EXPECT_TRUE(plat::IsWholeScale({5, 7, 320, 240}, kModeWidth, kModeHeight));
  EXPECT_FALSE(plat::IsWholeScale({0, 0, 1440, 1080}, kModeWidth, kModeHeight));  // 4.5
  EXPECT_FALSE(plat::IsWholeScale({0, 0, 960, 721}, kModeWidth, kModeHeight));
  EXPECT_FALSE(plat::IsWholeScale({0, 0, 160, 120}, kModeWidth, kModeHeight));  // smaller
}

// The tap's pixel holds the output pixel's centre: tap <= (d + 1/2) * S / D < tap + 1.
TEST(SharpTap, IsTheFramePixelUnderEachOutputPixelsCentre) {
  const int lengths[][2] = {{320, 320}, {960, 320}, {1440, 320}, {1366, 320}, {1081, 240},
                            {768, 240}, {100, 320}, {1, 320},    {7, 3},      {3, 7}};
  for (const auto& l : lengths) {
    const int dest = l[0];
    const int source = l[1];
    for (int d = 0; d < dest; ++d) {
      const int tap = plat::SharpTap(d, dest, source);
      const std::int64_t centre = (2 * std::int64_t{d} + 1) * source;  // in 1 / (2 * dest)
      ASSERT_LE(std::int64_t{tap} * 2 * dest, centre) << d << " of " << dest << " from " << source;
      ASSERT_GT((std::int64_t{tap} + 1) * 2 * dest, centre);
    }
  }
  // At a whole-number scale each frame pixel is a run of that many output pixels.
  for (int d = 0; d < 960; ++d) ASSERT_EQ(plat::SharpTap(d, 960, 320), d / 3);
  // 2 frame pixels on 3 output pixels, and 3 on 2.
  EXPECT_EQ(plat::SharpTap(1, 3, 2), 1);
  EXPECT_EQ(plat::SharpTap(2, 3, 2), 1);
  EXPECT_EQ(plat::SharpTap(0, 2, 3), 0);
  EXPECT_EQ(plat::SharpTap(1, 2, 3), 2);
}

struct SmoothCase {
  int d, dest, source;
  int first, second, weight;
};

TEST(SmoothTapAt, MixesTheTwoFramePixelsAroundTheCentre) {
  const SmoothCase cases[] = {
      // Scale 2: centres at -1/4 (held at the edge), 1/4, 3/4, 5/4 ... and S - 1/4.
      {0, 640, 320, 0, 0, 0},
      {1, 640, 320, 0, 1, 32},
      {2, 640, 320, 0, 1, 96},
      {3, 640, 320, 1, 2, 32},
      {639, 640, 320, 319, 319, 0},
      // The same size: on each frame pixel.
      {0, 320, 320, 0, 0, 0},
      {200, 320, 320, 200, 201, 0},
      {319, 320, 320, 319, 319, 0},
      // Scale 4.5 (aspect on 1080 rows): the sixth row's centre is 0.72 past the first.
      {5, 1080, 240, 0, 1, 92},
      // Shrunk by half: centres between two frame pixels.
      {0, 160, 320, 0, 1, 64},
      // A centre 127.5 steps past a pixel is rounded onto the next one.
      {89, 128, 5, 3, 4, 0},
  };
  for (const SmoothCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.d << " of " << c.dest << " from " << c.source);
    const plat::SmoothTap tap = plat::SmoothTapAt(c.d, c.dest, c.source);
    EXPECT_EQ(tap.first, c.first);
    EXPECT_EQ(tap.second, c.second);
    EXPECT_EQ(tap.weight, c.weight);
  }
}

// Everywhere inside the frame, first + weight / 128 is the centre to within half a step.
TEST(SmoothTapAt, IsTheCentreToHalfAStep) {
  const int lengths[][2] = {{1440, 320}, {1366, 320}, {1081, 240}, {700, 240}, {100, 320}};
  for (const auto& l : lengths) {
    const int dest = l[0];
    const int source = l[1];
    for (int d = 0; d < dest; ++d) {
      const plat::SmoothTap tap = plat::SmoothTapAt(d, dest, source);
      ASSERT_GE(tap.weight, 0);
      ASSERT_LT(tap.weight, plat::kSmoothWeightOne);
      // Neighbours, or the edge pixel alone where the centre lies beyond the frame's.
      ASSERT_TRUE(tap.second == tap.first + 1 || (tap.second == tap.first && tap.weight == 0));
      ASSERT_LT(tap.second, source);
      // The centre and the tap in units of 1 / (2 * dest * 128).
      const std::int64_t centre =
          ((2 * std::int64_t{d} + 1) * source - dest) * plat::kSmoothWeightOne;
      const std::int64_t clamped =
          std::min<std::int64_t>(std::max<std::int64_t>(centre, 0),
                                 std::int64_t{source - 1} * 2 * dest * plat::kSmoothWeightOne);
      const std::int64_t at =
          (std::int64_t{tap.first} * plat::kSmoothWeightOne + tap.weight) * 2 * dest;
      ASSERT_LE(2 * std::abs(at - clamped), 2 * dest) << d << " of " << dest;
    }
  }
}

TEST(MixPixels, WeighsEachChannelOnItsOwnAndRounds) {
  const std::uint32_t red = 0x00FF0000u;
  const std::uint32_t blue = 0x000000FFu;
  const std::uint32_t white = 0x00FFFFFFu;
  // No weight: the first pixel, whatever the others.
  EXPECT_EQ(plat::MixPixels(red, blue, blue, blue, 0, 0), red);
  // Nearly all of the pixel below: red's 255 stays, the others' 253.01 rounds down.
  EXPECT_EQ(plat::MixPixels(red, blue, white, 0, 0, plat::kSmoothWeightOne - 1), 0x00FFFDFDu);
  // Halfway across: 127.5 of each channel rounds up.
  EXPECT_EQ(plat::MixPixels(red, blue, red, blue, 64, 0), 0x00800080u);
  EXPECT_EQ(plat::MixPixels(0, white, 0, white, 64, 64), 0x00808080u);
  // A quarter of each corner.
  EXPECT_EQ(plat::MixPixels(0x00400000u, 0x00004000u, 0x00000040u, 0x00404040u, 64, 64),
            0x00202020u);
  // Three quarters down, a quarter across.
  EXPECT_EQ(plat::MixPixels(0, 0x00000080u, 0x00000080u, 0x00000080u, 32, 96), 0x00000068u);
}

struct PlacementCase {
  Rect work;
  Rect want;
};

TEST(WindowPlacement, LargestWholeScaleInMostOfTheWorkAreaCentred) {
  const PlacementCase cases[] = {
      {{0, 0, 1920, 1080}, {480, 180, 960, 720}},  // 918 rows: scale 3
      {{0, 0, 1024, 768}, {192, 144, 640, 480}},
      {{0, 0, 1366, 768}, {363, 144, 640, 480}},  // 652 rows: scale 2
      {{0, 0, 2560, 1440}, {480, 120, 1600, 1200}},
      {{0, 0, 3840, 2160}, {800, 240, 2240, 1680}},
      // A panel along the top: the work area begins below it.
      {{0, 28, 1920, 1052}, {480, 194, 960, 720}},
      // A second screen to the right of the first.
      {{1920, 0, 1280, 1024}, {2080, 152, 960, 720}},
      // Too small for a scale of 2, or even for the mode: at least the mode, centred.
      {{0, 0, 640, 480}, {160, 120, 320, 240}},
      {{0, 0, 300, 200}, {-10, -20, 320, 240}},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.work.width << " x " << c.work.height);
    const Rect r = plat::WindowPlacement(c.work, kModeWidth, kModeHeight);
    EXPECT_EQ(r.x, c.want.x);
    EXPECT_EQ(r.y, c.want.y);
    EXPECT_EQ(r.width, c.want.width);
    EXPECT_EQ(r.height, c.want.height);
  }
}

}  // namespace
