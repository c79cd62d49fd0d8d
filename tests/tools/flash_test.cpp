// The demo measured against WCAG 2.3.1's general-flash and red-flash thresholds over a long
// recording of the capture tool; and the meter itself, on frames made to flash.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "png/pngio.h"
#include "tests/tools/flash_meter.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kFramesPerSecond = 60;  // the capture tool's clock: one 60 Hz refresh a flip
// The 10-degree field is a 341 x 256 rectangle of a 1024 x 768 screen; the frame fills that
// screen at 3.2, so the field is 107 x 80 of the frame's pixels, rounded to the nearest.
constexpr int kReferenceScreenWidth = 1024;
constexpr int kReferenceScreenHeight = 768;
constexpr int kReferenceFieldWidth = 341;
constexpr int kReferenceFieldHeight = 256;
constexpr int kFieldWidth =
    (kReferenceFieldWidth * kWidth + kReferenceScreenWidth / 2) / kReferenceScreenWidth;
constexpr int kFieldHeight =
    (kReferenceFieldHeight * kHeight + kReferenceScreenHeight / 2) / kReferenceScreenHeight;
static_assert(kFieldWidth == 107 && kFieldHeight == 80);
// Flashes count once they cover a quarter of the field: 2140 of its 8560 pixels.
constexpr int kQuarterOfField = (kFieldWidth * kFieldHeight + 3) / 4;
// More than three flashes a second is more than six transitions.
constexpr int kMostTransitions = 6;
// The recording: over a minute of the demo.
constexpr int kRecordedFrames = 4200;

constexpr std::uint32_t Rgb(int r, int g, int b) {
  return static_cast<std::uint32_t>((r << 16) | (g << 8) | b);
}

// The grey whose relative luminance is `linear` (0 to 1).
std::uint32_t GreyOfLuminance(double linear) {
  const double v = linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
  const int c = static_cast<int>(std::lround(v * 255));
  return Rgb(c, c, c);
}

// What a made-up sequence shows: pixel (x, y) of frame `frame`.
using Picture = std::function<std::uint32_t(int frame, int x, int y)>;

// Two colours that take turns every `frames` frames, in the rectangle of `width` x `height`
// at the top left, on black.
Picture Alternating(std::uint32_t a, std::uint32_t b, int frames, int width = kWidth,
                    int height = kHeight) {
  return [=](int frame, int x, int y) {
    if (x >= width || y >= height) return Rgb(0, 0, 0);
    return (frame / frames) % 2 == 0 ? a : b;
  };
}

// Two colours that take turns every `frames` frames over the first `count` pixels of a
// block as wide as the field at the top left (row after row), on black.
Picture AlternatingPixels(std::uint32_t a, std::uint32_t b, int frames, int count) {
  return [=](int frame, int x, int y) {
    if (x >= kFieldWidth || y * kFieldWidth + x >= count) return Rgb(0, 0, 0);
    return (frame / frames) % 2 == 0 ? a : b;
  };
}

// `seconds` of the sequence through a meter of the demo's field.
flash::FlashMeter Measured(const Picture& picture, int seconds) {
  flash::FlashMeter meter(kWidth, kHeight, kFieldWidth, kFieldHeight, kFramesPerSecond);
  std::vector<std::uint32_t> pixels(kWidth * kHeight);
  for (int frame = 0; frame < seconds * kFramesPerSecond; ++frame) {
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) pixels[y * kWidth + x] = picture(frame, x, y);
    }
    meter.Add(pixels.data());
  }
  return meter;
}

// What a sequence is held to: empty when it keeps to the thresholds, else why not.
std::string Excess(const flash::FlashMeter& meter) {
  std::string why;
  if (meter.MostLuminanceTransitions() > kMostTransitions) {
    why += std::to_string(meter.MostLuminanceTransitions()) +
           " luminance transitions in one second (more than three general flashes) ";
  }
  if (meter.MostRedTransitions() > kMostTransitions) {
    why += std::to_string(meter.MostRedTransitions()) +
           " red transitions in one second (more than three red flashes)";
  }
  return why;
}

struct MeterCase {
  const char* name;
  Picture picture;
  int luminanceTransitions;  // the most of any field in a second
  int redTransitions;
};

void PrintTo(const MeterCase& c, std::ostream* os) { *os << c.name; }

class FlashMeterCounts : public ::testing::TestWithParam<MeterCase> {};

// Two seconds of the sequence through the meter.
TEST_P(FlashMeterCounts, TheMostTransitionsOfAnyFieldInOneSecond) {
  const MeterCase& c = GetParam();
  const flash::FlashMeter meter = Measured(c.picture, 2);
  EXPECT_EQ(meter.MostLuminanceTransitions(), c.luminanceTransitions);
  EXPECT_EQ(meter.MostRedTransitions(), c.redTransitions);
}

const std::uint32_t kBlack = Rgb(0, 0, 0);
const std::uint32_t kWhite = Rgb(255, 255, 255);

// Turns every 7 frames make at most 9 in 60 frames; every 10, exactly 6.
INSTANTIATE_TEST_SUITE_P(
    MadeUpFrames, FlashMeterCounts,
    ::testing::Values(
        MeterCase{"black and white every 10 frames: three flashes a second, the most allowed",
                  Alternating(kBlack, kWhite, 10), 6, 0},
        MeterCase{"black and white every 7 frames", Alternating(kBlack, kWhite, 7), 9, 0},
        MeterCase{"on one field", Alternating(kBlack, kWhite, 7, kFieldWidth, kFieldHeight), 9, 0},
        MeterCase{"on one pixel more than a quarter of the field",
                  AlternatingPixels(kBlack, kWhite, 7, kQuarterOfField + 1), 9, 0},
        MeterCase{"on one pixel less than a quarter of the field",
                  AlternatingPixels(kBlack, kWhite, 7, kQuarterOfField - 1), 0, 0},
        MeterCase{"a checkerboard that inverts: the same light on average, every pixel flashing",
                  [](int frame, int x, int y) {
                    return ((x + y + frame / 7) % 2) != 0 ? kWhite : kBlack;
                  },
                  9, 0},
        MeterCase{"ramps up and down over 5 frames each: changes that build up",
                  [](int frame, int, int) {
                    return GreyOfLuminance(std::abs((frame + 5) % 10 - 5) / 5.0);
                  },
                  12, 0},
        MeterCase{"between two bright greys (the darker above 0.8)",
                  Alternating(GreyOfLuminance(0.81), kWhite, 7), 0, 0},
        MeterCase{"between two greys less than a tenth apart",
                  Alternating(GreyOfLuminance(0.30), GreyOfLuminance(0.38), 7), 0, 0},
        MeterCase{"saturated red and black", Alternating(Rgb(255, 0, 0), kBlack, 7), 9, 9},
        MeterCase{"a red that deepens: red flashes, not luminance ones",
                  Alternating(Rgb(200, 0, 0), Rgb(255, 0, 0), 7), 0, 9},
        MeterCase{"pink and dark pink: luminance flashes, no saturated red",
                  Alternating(Rgb(255, 128, 128), Rgb(128, 64, 64), 7), 9, 0}));

// Seven turns a second on 30 % of the field, a block 107 x 24; the same block at three
// flashes a second keeps to the threshold.
TEST(FlashThreshold, ThreeAndAHalfFlashesASecondOverThirtyPercentOfTheFieldAreTooMany) {
  const int block = kFieldWidth * 24;
  ASSERT_EQ(block * 10, kFieldWidth * kFieldHeight * 3);
  const Picture threeAndAHalf = [=](int frame, int x, int y) {
    if (x >= kFieldWidth || y * kFieldWidth + x >= block) return kBlack;
    return (frame * 7 / kFramesPerSecond) % 2 == 0 ? kBlack : kWhite;
  };
  EXPECT_NE(Excess(Measured(threeAndAHalf, 3)), "");
  EXPECT_EQ(Excess(Measured(AlternatingPixels(kBlack, kWhite, 10, block), 3)), "");
}

TEST(DemoFlashes, NoMoreThanThreeASecondInAnyFieldOverALongRecording) {
  const std::string folder = std::string(FFX_TEST_WORK_DIR) + "/flash-recording";
  fs::remove_all(folder);
  const std::string command =
      std::string("'") + FFX_RECORD_TOOL + "' --frames " + std::to_string(kRecordedFrames) +
      " --pictures '" FFX_SOURCE_DIR "/assets' --out '" + folder + "' >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  flash::FlashMeter meter(kWidth, kHeight, kFieldWidth, kFieldHeight, kFramesPerSecond);
  for (int flip = 1; flip <= kRecordedFrames; ++flip) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06d.png", flip);
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    std::string error;
    ASSERT_TRUE(PNG_ReadPixels(folder + name, &pixels, &width, &height, &error)) << error;
    ASSERT_EQ(width, kWidth);
    ASSERT_EQ(height, kHeight);
    meter.Add(pixels.data());
  }
  const int luminance = meter.MostLuminanceTransitions();
  const int red = meter.MostRedTransitions();
  std::printf(
      "over %d frames, the most in any field in one second: %d luminance transitions "
      "(%.1f flashes), %d red transitions (%.1f flashes)\n",
      kRecordedFrames, luminance, luminance / 2.0, red, red / 2.0);
  RecordProperty("luminance_transitions", luminance);
  RecordProperty("red_transitions", red);
  EXPECT_EQ(Excess(meter), "");
  if (!HasFailure()) fs::remove_all(folder);
}

}  // namespace
