// Where the display mode's picture lands on outputs of many sizes.
#include "platform/kit/fit.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr int kModeWidth = 320;
constexpr int kModeHeight = 240;

struct FitCase {
  int outWidth, outHeight;
  int x, y, width, height;
};

TEST(FitMode, PlacesTheModeAsTheTableSays) {
  const FitCase cases[] = {
      // Whole-number scales: the common desktop sizes.
      {1920, 1080, 320, 60, 1280, 960},
      {1366, 768, 203, 24, 960, 720},
      {2560, 1440, 320, 0, 1920, 1440},
      {3840, 2160, 480, 0, 2880, 2160},
      {800, 600, 80, 60, 640, 480},
      // Exactly the mode, and a scale just short of the next one.
      {320, 240, 0, 0, 320, 240},
      {959, 719, 159, 119, 640, 480},
      // Smaller than the mode: scaled down, aspect kept, centred.
      {160, 120, 0, 0, 160, 120},
      {300, 100, 83, 0, 133, 100},
      {160, 240, 0, 60, 160, 120},
      {1000, 200, 367, 0, 266, 200},
  };
  for (const FitCase& c : cases) {
    const plat::FitRect fit = plat::FitMode(c.outWidth, c.outHeight, kModeWidth, kModeHeight);
    SCOPED_TRACE(testing::Message() << c.outWidth << " x " << c.outHeight);
    EXPECT_EQ(fit.x, c.x);
    EXPECT_EQ(fit.y, c.y);
    EXPECT_EQ(fit.width, c.width);
    EXPECT_EQ(fit.height, c.height);
  }
}

TEST(FitMode, EmptyForSizesThatAreNotPositive) {
  const int sizes[][4] = {{0, 1080, 320, 240},
                          {1920, 0, 320, 240},
                          {1920, 1080, 0, 240},
                          {1920, 1080, 320, -1},
                          {-5, -5, 320, 240}};
  for (const auto& s : sizes) {
    const plat::FitRect fit = plat::FitMode(s[0], s[1], s[2], s[3]);
    EXPECT_EQ(fit.width, 0);
    EXPECT_EQ(fit.height, 0);
  }
}

// Over a sweep of outputs: the picture is inside, centred, as large as it may be, and
// keeps the mode's shape.
TEST(FitMode, EveryOutputGetsACentredPictureOfTheModesShape) {
  for (int outWidth = 1; outWidth <= 4000; outWidth += 13) {
    for (int outHeight = 1; outHeight <= 2400; outHeight += 11) {
      const plat::FitRect fit = plat::FitMode(outWidth, outHeight, kModeWidth, kModeHeight);
      SCOPED_TRACE(testing::Message() << outWidth << " x " << outHeight);
      ASSERT_GE(fit.x, 0);
      ASSERT_GE(fit.y, 0);
      ASSERT_LE(fit.x + fit.width, outWidth);
      ASSERT_LE(fit.y + fit.height, outHeight);
      ASSERT_LE(std::abs((outWidth - fit.x - fit.width) - fit.x), 1);
      ASSERT_LE(std::abs((outHeight - fit.y - fit.height) - fit.y), 1);
      if (outWidth >= kModeWidth && outHeight >= kModeHeight) {
        // A whole-number scale, and the next one would not fit.
        ASSERT_EQ(fit.width % kModeWidth, 0);
        const int scale = fit.width / kModeWidth;
        ASSERT_EQ(fit.height, kModeHeight * scale);
        ASSERT_TRUE(kModeWidth * (scale + 1) > outWidth || kModeHeight * (scale + 1) > outHeight);
      } else {
        // One side fills the output; the other follows the 4:3 shape to within a pixel.
        ASSERT_TRUE(fit.width == outWidth || fit.height == outHeight);
        ASSERT_LE(std::abs(fit.width * kModeHeight - fit.height * kModeWidth), kModeWidth);
      }
    }
  }
}

}  // namespace
