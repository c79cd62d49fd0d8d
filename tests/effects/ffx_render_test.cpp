// The frame composition: fixed figures of the first frames, the layers one by one, and every
// code path held to the plain composition of ffx_render_oracle.h frame after frame, on the
// default pictures, on random ones, across the counter's wrap and with a frame buffer that
// changes between calls.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "effects/ffx.h"
#include "effects/ffx_render_paths.h"
#include "tests/effects/ffx_render_oracle.h"

namespace {

using oracle::kPixels;
using oracle::kTilePixels;
using oracle::kWidth;

const char* PathName(int path) {
  switch (path) {
    case FFX_PATH_PLAIN:
      return "plain";
    case FFX_PATH_SSE2:
      return "sse2";
    case FFX_PATH_AVX2:
      return "avx2";
    default:
      return "unknown";
  }
}

// An image set owned by the test, installed as the module's pictures.
struct Pictures {
  std::vector<std::uint32_t> background = std::vector<std::uint32_t>(kPixels, 0);
  std::vector<std::uint32_t> tiles[3] = {std::vector<std::uint32_t>(kTilePixels, 0),
                                         std::vector<std::uint32_t>(kTilePixels, 0),
                                         std::vector<std::uint32_t>(kTilePixels, 0)};
  const std::uint32_t* tilePointers[3] = {nullptr, nullptr, nullptr};

  void Install() {
    ::background = background.data();
    FFX_ForgetBackground();  // it may lie where an earlier test's background was
    for (int k = 0; k < 3; ++k) {
      ::tiles[k] = tiles[k].data();
      tilePointers[k] = tiles[k].data();
    }
  }
};

// How the background of a random image set looks.
enum class BackgroundKind {
  kSpeckled,    // about half black, the rest random colours, some of them tiny
  kSeeThrough,  // speckled, but black over the smoothing area and its border
  kHighBytes,   // any 32-bit value at all, black here and there
};

std::uint32_t Draw(std::mt19937& rng) { return static_cast<std::uint32_t>(rng()); }

bool InSmoothingBorder(int r, int x) { return r >= 9 && r <= 90 && x >= 179 && x <= 300; }

void FillRandom(Pictures& pictures, BackgroundKind kind, std::uint32_t seed) {
  std::mt19937 rng(seed);
  for (int k = 0; k < kPixels; ++k) {
    const std::uint32_t roll = Draw(rng) % 16;
    std::uint32_t value = 0;
    if (kind == BackgroundKind::kHighBytes) {
      value = roll < 4 ? 0 : Draw(rng);
    } else if (roll == 0) {
      value = 1 + Draw(rng) % 3;  // blue 1 to 3: opaque, though nearly black
    } else if (roll >= 8) {
      value = 1 + Draw(rng) % 0xFFFFFF;
    }
    if (kind == BackgroundKind::kSeeThrough && InSmoothingBorder(k / kWidth, k % kWidth)) {
      value = 0;
    }
    pictures.background[k] = value;
  }
  for (auto& tile : pictures.tiles) {
    for (auto& pixel : tile) pixel = Draw(rng) % 5 == 0 ? 0 : Draw(rng) & 0xFFFFFF;
  }
  pictures.Install();
}

// Runs each test from the assets folder, where FFX_Init finds the default pictures.
bool LoadDefaultPictures() {
  const std::string assets = std::string(FFX_SOURCE_DIR) + "/assets";
  return chdir(assets.c_str()) == 0 && FFX_Init() == 1;
}

std::string DescribeMismatch(const std::uint32_t* actual,
                             const std::vector<std::uint32_t>& expected) {
  int count = 0;
  int first = -1;
  for (int k = 0; k < kPixels; ++k) {
    if (actual[k] != expected[k]) {
      if (first < 0) first = k;
      ++count;
    }
  }
  std::ostringstream text;
  text << count << " pixels differ; the first at row " << first / kWidth << ", column "
       << first % kWidth << ": 0x" << std::hex << actual[first] << " instead of 0x"
       << expected[first];
  return text.str();
}

// ---- Tests on every code path --------------------------------------------------------------

class RenderPath : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (!FFX_HasRenderPath(GetParam())) GTEST_SKIP() << "path not available on this machine";
    ASSERT_EQ(FFX_SetRenderPath(GetParam()), 1);
    FFX_SetFrameCounter(0);
  }
};

std::string PathParamName(const ::testing::TestParamInfo<int>& info) {
  return PathName(info.param);
}

INSTANTIATE_TEST_SUITE_P(Paths, RenderPath,
                         ::testing::Values(FFX_PATH_PLAIN, FFX_PATH_SSE2, FFX_PATH_AVX2),
                         PathParamName);

// The first frame with a black surround of the smoothing area: the pixels just above and just
// left of a wave pixel get a quarter of its blue, and the haze fades from there.
TEST_P(RenderPath, FirstFrameFigures) {
  Pictures pictures;
  FillRandom(pictures, BackgroundKind::kSeeThrough, 11);
  std::vector<std::uint32_t> fb(kPixels, 0);
  FFX_Render(fb.data());

  struct Figure {
    int row, column;
    std::uint32_t value;
  };
  const Figure figures[] = {{59, 180, 63}, {60, 180, 15}, {61, 180, 3},
                            {75, 181, 63}, {76, 181, 31}, {77, 181, 11}};
  for (const Figure& f : figures) {
    EXPECT_EQ(fb[f.row * kWidth + f.column], f.value) << "row " << f.row << ", column " << f.column;
  }
  for (int r = 10; r <= 89; ++r) {
    for (int x = 180; x <= 299; ++x) ASSERT_LT(fb[r * kWidth + x], 255u) << r << ", " << x;
  }
}

// After 100 frames over a black surround the haze is pure blue, within rows 31-88, and adds up
// to a fixed total; a pass that read its neighbours from a copy would give more.
TEST_P(RenderPath, HazeAfterHundredFrames) {
  Pictures pictures;
  FillRandom(pictures, BackgroundKind::kSeeThrough, 12);
  std::vector<std::uint32_t> fb(kPixels, 0);
  for (int n = 0; n < 100; ++n) FFX_Render(fb.data());

  std::uint64_t blue = 0;
  for (int r = 10; r <= 89; ++r) {
    for (int x = 180; x <= 299; ++x) {
      const std::uint32_t pixel = fb[r * kWidth + x];
      if (pixel == 0) continue;
      ASSERT_LE(pixel, 0xFFu) << "not pure blue at " << r << ", " << x;
      ASSERT_TRUE(r >= 31 && r <= 88) << "haze at row " << r;
      blue += pixel;
    }
  }
  EXPECT_EQ(blue, 808711u);
  EXPECT_EQ(FFX_GetFrameCounter(), 100);
}

// Each band shows the track picture (c / 20 + b) mod 3, every pixel of it, black included.
// Negative counters, which follow 2^31 - 1, pick within 0-2 as well.
TEST_P(RenderPath, BandOrder) {
  Pictures pictures;
  FillRandom(pictures, BackgroundKind::kSpeckled, 13);
  for (int k = 0; k < 3; ++k) {
    pictures.tiles[k][0] = 0;  // a black pixel, drawn as black
    pictures.tiles[k][1] = static_cast<std::uint32_t>(k + 1) << 16;
  }
  struct Case {
    std::int32_t counter;
    int firstPicture;  // picture of the top band; band b shows (first + b) mod 3
  };
  const Case cases[] = {{0, 0},   {19, 0},  {20, 1},        {39, 1},       {40, 2},
                        {59, 2},  {60, 0},  {-1, 0},        {-19, 0},      {-20, 2},
                        {-21, 2}, {-40, 1}, {INT32_MAX, 0}, {INT32_MIN, 0}};
  std::vector<std::uint32_t> fb(kPixels, 0x00ABCDEFu);
  for (const Case& c : cases) {
    FFX_SetFrameCounter(c.counter);
    FFX_Render(fb.data());
    for (int b = 0; b < 9; ++b) {
      const std::vector<std::uint32_t>& tile = pictures.tiles[(c.firstPicture + b) % 3];
      for (int r = 0; r < 12; ++r) {
        const std::uint32_t* row = fb.data() + (120 + 12 * b + r) * kWidth + 10;
        ASSERT_TRUE(std::equal(row, row + 300, tile.begin() + r * 300))
            << "counter " << c.counter << ", band " << b << ", row " << r;
      }
    }
  }
}

// Where the background is black everywhere, only the bands and the smoothing area change: in
// particular rows 9 and 90 and columns 179 and 300 around the area are read, never written.
TEST_P(RenderPath, WritesOnlyBandsAndSmoothingArea) {
  Pictures pictures;
  FillRandom(pictures, BackgroundKind::kSpeckled, 14);
  std::fill(pictures.background.begin(), pictures.background.end(), 0u);
  std::vector<std::uint32_t> fb(kPixels);
  std::mt19937 rng(14);
  for (auto& pixel : fb) pixel = Draw(rng) & 0xFFFFFF;
  const std::vector<std::uint32_t> before = fb;
  FFX_Render(fb.data());
  for (int r = 0; r < 240; ++r) {
    for (int x = 0; x < 320; ++x) {
      const bool band = r >= 120 && r <= 227 && x >= 10 && x <= 309;
      const bool smoothed = r >= 10 && r <= 89 && x >= 180 && x <= 299;
      if (!band && !smoothed) {
        ASSERT_EQ(fb[r * kWidth + x], before[r * kWidth + x]) << r << ", " << x;
      }
    }
  }
}

// The background replaces a pixel unless its whole 32-bit value is 0, in every stretch of the
// frame that the bands leave to it.
TEST_P(RenderPath, BackgroundSeeThroughOnlyWhereZero) {
  Pictures pictures;
  FillRandom(pictures, BackgroundKind::kSpeckled, 15);
  struct Case {
    int row, column;
    std::uint32_t background;
  };
  const Case cases[] = {
      {0, 0, 0},
      {0, 1, 1},
      {5, 319, 0x01000000},
      {119, 319, 0},
      {120, 0, 1},
      {120, 9, 0},
      {120, 310, 0x80000000u},
      {150, 319, 0},
      {151, 0, 0x00FFFFFF},
      {227, 319, 1},
      {228, 0, 0},
      {239, 319, 0x00000100},
      {239, 318, 0},
      {100, 200, 0},
      {100, 201, 0x00010000},
  };
  for (const Case& c : cases) pictures.background[c.row * kWidth + c.column] = c.background;
  std::vector<std::uint32_t> fb(kPixels, 0x00123456u);
  FFX_Render(fb.data());
  for (const Case& c : cases) {
    const std::uint32_t expected = c.background != 0 ? c.background : 0x00123456u;
    EXPECT_EQ(fb[c.row * kWidth + c.column], expected)
        << "row " << c.row << ", column " << c.column;
  }
}

// One word with a nonzero top byte anywhere that the pass reads, around the area or inside it,
// makes the sums wrap: the frame must still be the one the whole-word arithmetic gives.
TEST_P(RenderPath, HighByteWhereThePassReads) {
  Pictures pictures;
  FillRandom(pictures, BackgroundKind::kSeeThrough, 16);
  struct Case {
    int row, column;
    std::uint32_t value;
  };
  const Case cases[] = {
      {9, 180, 0x80000000u},  {9, 299, 0xFF000000u},  {90, 180, 0x01000000u},
      {90, 299, 0xC0000003u}, {10, 179, 0x80000000u}, {89, 179, 0xFFFFFFFFu},
      {10, 300, 0x7F000000u}, {89, 300, 0x80000001u}, {10, 181, 0xFF0000FFu},
      {50, 250, 0x80000000u}, {89, 299, 0x40000000u}, {14, 250, 0x80000000u},
      {15, 179, 0xFF000000u}, {18, 300, 0xC0000000u},
  };
  for (const Case& c : cases) {
    std::vector<std::uint32_t> fb(kPixels, 0);
    fb[c.row * kWidth + c.column] = c.value;
    std::vector<std::uint32_t> expected = fb;
    FFX_SetFrameCounter(7);
    FFX_Render(fb.data());
    oracle::Render(expected.data(), pictures.background.data(), pictures.tilePointers, 7);
    ASSERT_TRUE(fb == expected) << "0x" << std::hex << c.value << std::dec << " at row " << c.row
                                << ", column " << c.column << ": "
                                << DescribeMismatch(fb.data(), expected);
  }
}

// The vector paths learn where the background is see-through once and keep it: a background
// at another address is learnt afresh, and one changed in place after FFX_ForgetBackground.
// Each change turns whole groups of 16 pixels from opaque to see-through and back, above,
// beside and below the bands, so that what was learnt before is wrong for every one of them.
TEST_P(RenderPath, BackgroundChangedBetweenFrames) {
  Pictures pictures;
  FillRandom(pictures, BackgroundKind::kSpeckled, 17);
  const int groups[] = {0, 30, 100 * kWidth / 16 + 11, 130 * kWidth / 16 + 19, 235 * kWidth / 16};
  std::mt19937 rng(18);
  const auto flip = [&](std::vector<std::uint32_t>& picture) {
    for (int g : groups) {
      const bool opaque = picture[16 * g] == 0;
      for (int k = 16 * g; k < 16 * g + 16; ++k) picture[k] = opaque ? 1 + Draw(rng) % 0xFFFFFF : 0;
    }
  };
  for (size_t i = 0; i < std::size(groups); ++i) {
    for (int k = 16 * groups[i]; k < 16 * groups[i] + 16; ++k) {
      pictures.background[k] = i % 2 == 0 ? 0 : 1 + Draw(rng) % 0xFFFFFF;
    }
  }
  std::vector<std::uint32_t> fb(kPixels, 0x00123456u);
  std::vector<std::uint32_t> expected = fb;
  std::int32_t c = 0;
  const auto renderAndCompare = [&](const char* when) {
    for (int n = 0; n < 2; ++n) {
      FFX_Render(fb.data());
      c = oracle::Render(expected.data(), ::background, pictures.tilePointers, c);
      ASSERT_TRUE(fb == expected) << when << ", frame " << n << ": "
                                  << DescribeMismatch(fb.data(), expected);
    }
  };
  ASSERT_NO_FATAL_FAILURE(renderAndCompare("first background"));

  std::vector<std::uint32_t> other = pictures.background;
  flip(other);
  ::background = other.data();
  ASSERT_NO_FATAL_FAILURE(renderAndCompare("a background at another address"));

  flip(other);
  FFX_ForgetBackground();
  ASSERT_NO_FATAL_FAILURE(renderAndCompare("the background changed in place"));
}

// ---- Every path against the oracle ---------------------------------------------------------

enum class Disturbance {
  kNone,
  kScribble,      // random words, any top byte, over random rectangles of the frame buffer
  kCounterJumps,  // the counter set to the same value, one back, two on, or far away
};

struct Scenario {
  const char* name;
  bool defaultPictures;
  BackgroundKind background;
  std::int32_t firstCounter;
  int frames;
  Disturbance disturbance;
  int frameOffset;  // pixels between an aligned allocation and the frame buffer
};

const Scenario kScenarios[] = {
    {"DefaultPictures", true, BackgroundKind::kSpeckled, 0, 10000, Disturbance::kNone, 0},
    {"RandomPictures", false, BackgroundKind::kSpeckled, 0, 2000, Disturbance::kNone, 0},
    {"HazeBuildsUp", false, BackgroundKind::kSeeThrough, 0, 10000, Disturbance::kNone, 0},
    {"AcrossTheWrap", false, BackgroundKind::kSeeThrough, INT32_MAX - 4999, 10000,
     Disturbance::kNone, 0},
    {"FrameBufferChangedBetweenCalls", false, BackgroundKind::kSeeThrough, 0, 3000,
     Disturbance::kScribble, 0},
    {"BackgroundWithHighBytes", false, BackgroundKind::kHighBytes, 0, 1000, Disturbance::kNone, 0},
    {"CounterJumps", false, BackgroundKind::kSeeThrough, 0, 3000, Disturbance::kCounterJumps, 0},
    {"MisalignedFrameBuffer", false, BackgroundKind::kSeeThrough, 0, 1000, Disturbance::kNone, 1},
};

void Scribble(std::mt19937& rng, std::uint32_t* fb, std::vector<std::uint32_t>& expected) {
  const int top = static_cast<int>(Draw(rng) % 240);
  const int left = static_cast<int>(Draw(rng) % 320);
  const int bottom = std::min(240, top + 1 + static_cast<int>(Draw(rng) % 100));
  const int right = std::min(320, left + 1 + static_cast<int>(Draw(rng) % 150));
  const bool huge = Draw(rng) % 2 == 0;
  for (int r = top; r < bottom; ++r) {
    for (int x = left; x < right; ++x) {
      const std::uint32_t value = huge ? Draw(rng) : Draw(rng) & 0xFFFFFF;
      fb[r * kWidth + x] = value;
      expected[r * kWidth + x] = value;
    }
  }
}

std::int32_t Jump(std::mt19937& rng, std::int32_t c) {
  switch (Draw(rng) % 5) {
    case 0:
      return c;
    case 1:
      return oracle::Wrap(std::int64_t{c} - 1);
    case 2:
      return oracle::Wrap(std::int64_t{c} + 2);
    case 3:
      return static_cast<std::int32_t>(Draw(rng));
    default:
      return oracle::Wrap(std::int64_t{c} + 1);  // as if nothing had been set
  }
}

void PrintTo(const Scenario& s, std::ostream* out) { *out << s.name; }

class AgainstOracle : public ::testing::TestWithParam<std::tuple<Scenario, int>> {};

TEST_P(AgainstOracle, EveryFrameMatches) {
  const Scenario& s = std::get<0>(GetParam());
  const int path = std::get<1>(GetParam());
  if (!FFX_HasRenderPath(path)) GTEST_SKIP() << "path not available on this machine";
  ASSERT_EQ(FFX_SetRenderPath(path), 1);

  Pictures pictures;
  const std::uint32_t* tilePointers[3];
  if (s.defaultPictures) {
    ASSERT_TRUE(LoadDefaultPictures()) << "the four pictures in " << FFX_SOURCE_DIR << "/assets";
  } else {
    FillRandom(pictures, s.background, 21);
  }
  for (int k = 0; k < 3; ++k) tilePointers[k] = ::tiles[k];

  std::vector<std::uint32_t> storage(kPixels + s.frameOffset, 0);
  std::uint32_t* fb = storage.data() + s.frameOffset;
  std::vector<std::uint32_t> expected(kPixels, 0);
  std::mt19937 rng(22);
  std::int32_t c = s.firstCounter;
  FFX_SetFrameCounter(c);
  for (int n = 0; n < s.frames; ++n) {
    if (s.disturbance == Disturbance::kScribble && n % 7 == 3) Scribble(rng, fb, expected);
    if (s.disturbance == Disturbance::kCounterJumps && n % 5 == 2) {
      c = Jump(rng, c);
      FFX_SetFrameCounter(c);
    }
    FFX_Render(fb);
    const std::int32_t composed = c;
    c = oracle::Render(expected.data(), ::background, tilePointers, c);
    ASSERT_EQ(FFX_GetFrameCounter(), c) << "after frame " << n;
    if (std::memcmp(fb, expected.data(), sizeof(std::uint32_t) * kPixels) != 0) {
      FAIL() << "frame " << n << " (counter " << composed
             << "): " << DescribeMismatch(fb, expected);
    }
  }
}

std::string OracleParamName(const ::testing::TestParamInfo<std::tuple<Scenario, int>>& info) {
  return std::string(std::get<0>(info.param).name) + "_" + PathName(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Scenarios, AgainstOracle,
                         ::testing::Combine(::testing::ValuesIn(kScenarios),
                                            ::testing::Values(FFX_PATH_PLAIN, FFX_PATH_SSE2,
                                                              FFX_PATH_AVX2)),
                         OracleParamName);

// ---- The counter and the oracle's own figures ----------------------------------------------

TEST(FrameCounter, CountsFramesAndWrapsToTheLowestValue) {
  FFX_SetFrameCounter(0);
  Pictures pictures;
  FillRandom(pictures, BackgroundKind::kSpeckled, 31);
  std::vector<std::uint32_t> fb(kPixels, 0);
  for (int n = 0; n < 25; ++n) FFX_Render(fb.data());
  EXPECT_EQ(FFX_GetFrameCounter(), 25);
  FFX_SetFrameCounter(INT32_MAX - 1);
  FFX_Render(fb.data());
  EXPECT_EQ(FFX_GetFrameCounter(), INT32_MAX);
  FFX_Render(fb.data());
  EXPECT_EQ(FFX_GetFrameCounter(), INT32_MIN);
  FFX_Render(fb.data());
  EXPECT_EQ(FFX_GetFrameCounter(), INT32_MIN + 1);
}

// The oracle's wave against the rows listed for the first two frames, and its range.
TEST(OracleWave, ListedRowsAndRange) {
  const int firstFrame[] = {60, 76, 78, 62, 45, 41, 55, 73, 79, 68, 50, 41};
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(oracle::WaveRow(0, i), firstFrame[i]) << "column " << 180 + i;
    if (i > 0) {
      EXPECT_EQ(oracle::WaveRow(1, i - 1), firstFrame[i]) << "column " << 179 + i;
    }
  }
  const std::int32_t starts[] = {0, -60000, INT32_MAX - 30000, INT32_MIN};
  for (std::int32_t start : starts) {
    for (std::int32_t k = 0; k < 30000; ++k) {
      const int row = oracle::WaveRow(oracle::Wrap(std::int64_t{start} + k), 119);
      ASSERT_TRUE(row >= 40 && row <= 80) << row;
    }
  }
}

// The oracle's average on the listed examples, and on sums past 2^31 that wrap.
TEST(OracleAverage, WholeWordSums) {
  struct Case {
    std::uint32_t up, left, right, down, expected;
  };
  const Case cases[] = {
      {0x00FF0000, 0, 0, 0, 0x003FC000},  // red 63, green 192
      {0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
      {0xFF, 0, 0, 0, 63},
      {0x40000000, 0x40000000, 0, 0, 0xE0000000},  // 2^31 read as -2^31
      {0xFFFFFFFF, 0, 0, 0, 0xFFFFFFFF},           // -1 / 4 rounds down to -1
      {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
      {0x80000000, 0x80000000, 0, 3, 0},  // the sum wraps to 3
  };
  for (const Case& c : cases) {
    EXPECT_EQ(oracle::Average(c.up, c.left, c.right, c.down), c.expected) << std::hex << c.up;
  }
}

}  // namespace
