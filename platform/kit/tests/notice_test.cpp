// The notice after F12: in the black margin where its text fits whole, else beside or over
// the picture's foot, always on the output, its font a whole number of pixels larger on
// larger outputs, and its pixels the kit's font on its paper.
#include "platform/kit/notice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/kit/present.h"
#include "platform/kit/text.h"

namespace {

constexpr char kSaved[] = "Picture saved: ffxdemo-20240307-090502.png";
constexpr char kLong[] =
    "Picture not saved: cannot write /home/ana/Pictures/.ffxdemo-20240307-090502-shown.png.part: "
    "No space left on device";

bool Inside(const plat::Rect& inner, const plat::Rect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y &&
         inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

bool Overlaps(const plat::Rect& a, const plat::Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(LayOutNotice, InTheMarginWhereItFitsElseOverThePicturesFoot) {
  enum Where { kBelow, kBeside, kOverFoot };
  const struct {
    int width, height;
    plat::ScaleMode scale;
    const char* text;
    int fontScale;
    Where where;
  } cases[] = {
      {1366, 768, plat::ScaleMode::kInteger, kSaved, 1, kBelow},  // bars of 24 rows
      {1920, 1080, plat::ScaleMode::kInteger, kSaved, 2, kBelow},
      {1920, 1080, plat::ScaleMode::kInteger, kLong, 2, kBelow},
      // No bar above or below, and bars beside too narrow for the file's name.
      {1920, 1200, plat::ScaleMode::kInteger, kSaved, 2, kOverFoot},
      {2560, 1080, plat::ScaleMode::kAspect, kSaved, 2, kBeside},
      {320, 240, plat::ScaleMode::kInteger, kSaved, 1, kOverFoot},
      {1024, 768, plat::ScaleMode::kStretch, kLong, 1, kOverFoot},
      {16384, 16384, plat::ScaleMode::kInteger, kSaved, 25, kBelow},
      {100, 60, plat::ScaleMode::kAspect, kLong, 1, kOverFoot},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ": " << c.text);
    const plat::Rect picture = plat::PresentRect(c.width, c.height, 320, 240, c.scale);
    const plat::NoticeLayout layout = plat::LayOutNotice(c.text, c.width, c.height, picture);
    ASSERT_FALSE(layout.lines.empty());
    EXPECT_EQ(layout.scale, c.fontScale);
    EXPECT_TRUE(Inside(layout.box, {0, 0, c.width, c.height}));
    EXPECT_EQ(layout.box.width % layout.scale, 0);
    EXPECT_EQ(layout.box.height % layout.scale, 0);
    const int below = picture.y + picture.height;
    switch (c.where) {
      case kBelow:
        EXPECT_GE(layout.box.y, below);
        break;
      case kBeside:
        EXPECT_FALSE(Overlaps(layout.box, picture));
        EXPECT_EQ(layout.box.y + layout.box.height, c.height);
        break;
      case kOverFoot:
        EXPECT_TRUE(Overlaps(layout.box, picture));
        EXPECT_EQ(layout.box.y + layout.box.height, std::min(below, c.height));
        break;
    }
    // Every line fits in the box, and together they are the text, less only the spaces
    // they were broken at (and lines cut off where the output had no room for them).
    std::string joined;
    for (const std::string& line : layout.lines) {
      EXPECT_LE(plat::TextWidth(line.data(), static_cast<int>(line.size())) * layout.scale,
                layout.box.width);
      joined += line;
    }
    std::string text = c.text;
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    joined.erase(std::remove(joined.begin(), joined.end(), ' '), joined.end());
    EXPECT_EQ(text.compare(0, joined.size(), joined), 0) << joined;
  }
  EXPECT_TRUE(plat::LayOutNotice("", 640, 480, {0, 0, 640, 480}).lines.empty());
  EXPECT_EQ(plat::LayOutNotice(kSaved, 0, 480, {}).box.width, 0);
}

// The pixels: paper, with the text's ink on it where the kit's font draws it, each font pixel
// a block of the layout's scale.
TEST(DrawNotice, TheKitsFontOnPaperEnlargedInWholeSteps) {
  for (const int outputScale : {1, 3}) {
    const int width = 640 * outputScale;
    const int height = 480 * outputScale;
    const plat::NoticeLayout layout =
        plat::LayOutNotice("Picture saved: a.png", width, height, {0, 0, width, height});
    ASSERT_EQ(layout.scale, outputScale);
    const std::vector<std::uint32_t> pixels = plat::DrawNotice(layout);
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(layout.box.width) * layout.box.height);
    const int smallWidth = layout.box.width / layout.scale;
    const int smallHeight = layout.box.height / layout.scale;
    std::vector<std::uint32_t> small(static_cast<std::size_t>(smallWidth) * smallHeight,
                                     plat::kNoticePaper);
    const std::string& line = layout.lines.at(0);
    plat::DrawText({reinterpret_cast<std::uint8_t*>(small.data()), smallWidth, smallHeight,
                    static_cast<std::ptrdiff_t>(smallWidth) * 4},
                   3, 3, line.data(), static_cast<int>(line.size()), plat::kNoticeInk);
    int ink = 0;
    for (int y = 0; y < layout.box.height; ++y) {
      for (int x = 0; x < layout.box.width; ++x) {
        const std::uint32_t pixel = pixels[static_cast<std::size_t>(y) * layout.box.width + x];
        ASSERT_EQ(pixel,
                  small[static_cast<std::size_t>(y / layout.scale) * smallWidth + x / layout.scale])
            << x << ", " << y;
        ink += pixel == plat::kNoticeInk ? 1 : 0;
      }
    }
    EXPECT_GT(ink, 20 * outputScale * outputScale) << "no text to be seen";
  }
}

}  // namespace
