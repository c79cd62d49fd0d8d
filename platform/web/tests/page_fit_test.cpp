// Where the page puts the frame by the scaling chosen in its bar.
#include "platform/web/page_fit.h"

#include <gtest/gtest.h>

namespace {

using plat::PageScaling;

struct PageFitCase {
  int outWidth, outHeight;
  PageScaling scaling;
  int x, y, width, height;
};

TEST(PageFit, PlacesTheFrameByTheChosenScaling) {
  const PageFitCase cases[] = {
      // Integer: the whole-number scale every back end takes, black around it.
      {1024, 768, PageScaling::Integer, 32, 24, 960, 720},
      {1170, 2532, PageScaling::Integer, 105, 906, 960, 720},  // a phone held upright
      {300, 200, PageScaling::Integer, 17, 0, 266, 200},       // smaller: scaled down
      // Aspect: the largest 4:3 rectangle, centred, whichever side limits it.
      {1024, 768, PageScaling::Aspect, 0, 0, 1024, 768},
      {1920, 1080, PageScaling::Aspect, 240, 0, 1440, 1080},
      {2532, 1170, PageScaling::Aspect, 486, 0, 1560, 1170},
      {1170, 2532, PageScaling::Aspect, 0, 827, 1170, 877},
      {959, 719, PageScaling::Aspect, 0, 0, 958, 719},
      {300, 200, PageScaling::Aspect, 17, 0, 266, 200},
  };
  for (const PageFitCase& c : cases) {
    const plat::FitRect fit = plat::PageFit(c.outWidth, c.outHeight, 320, 240, c.scaling);
    SCOPED_TRACE(testing::Message() << c.outWidth << " x " << c.outHeight << ", "
                                    << (c.scaling == PageScaling::Aspect ? "aspect" : "integer"));
    EXPECT_EQ(fit.x, c.x);
    EXPECT_EQ(fit.y, c.y);
    EXPECT_EQ(fit.width, c.width);
    EXPECT_EQ(fit.height, c.height);
  }
}

TEST(PageFit, EmptyForSizesThatAreNotPositive) {
  for (const PageScaling scaling : {PageScaling::Integer, PageScaling::Aspect}) {
    for (const auto& size : {std::pair{0, 768}, std::pair{1024, 0}, std::pair{-1, -1}}) {
      const plat::FitRect fit = plat::PageFit(size.first, size.second, 320, 240, scaling);
      EXPECT_EQ(fit.width, 0);
      EXPECT_EQ(fit.height, 0);
    }
  }
}

}  // namespace
