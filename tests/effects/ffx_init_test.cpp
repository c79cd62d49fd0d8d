// Loading the image set: the four pictures from the working directory, each refused unless it
// is a three-plane picture of exactly its size.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "effects/ffx.h"
#include "image/pcx.h"
#include "tests/image/pcx_fixture.h"

namespace {

// The order matters: index 0 is the background and index k + 1 is tile k, which is how
// SaveBackground, SaveTile and the bad sets below pick their file.
const char* const kNames[] = {"fondo.pcx", "pista1.pcx", "pista2.pcx", "pista3.pcx"};
constexpr int kBackgroundPixels = FFX_BACKGROUND_WIDTH * FFX_BACKGROUND_HEIGHT;
constexpr int kTilePixels = FFX_TILE_WIDTH * FFX_TILE_HEIGHT;

// Runs the test in a fresh directory of its own, as FFX_Init reads from the working directory.
class FfxInit : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X's in place with the name it made.
    char pattern[] = FFX_TEST_WORK_DIR "/ffx_init_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    // The names are relative, so this must run before the chdir below. A missing file is no error
    // here, and an empty folder under one of the names is removed as well. rmdir needs the
    // directory empty.
    for (const char* name : kNames) std::filesystem::remove(name);
    ASSERT_EQ(chdir(FFX_TEST_WORK_DIR), 0);
    rmdir(dir_.c_str());
  }
  std::string dir_;
};

// Background pixel at (x, y): distinct in every position, with black at (5, 0) and blue 1 at
// (6, 0).
std::uint32_t BackgroundPixel(int x, int y) {
  if (y == 0 && x == 5) return 0;
  if (y == 0 && x == 6) return 1;
  // For the sizes used here x << 12 stays below 0x800000 and y below 0x1000, so the three parts
  // never overlap and the set top bit keeps the value away from 0 and 1. Pixel (17, 121) gives
  // 0x11000 ^ 0x79 ^ 0x800000 = 0x811079.
  return static_cast<std::uint32_t>(x) << 12 ^ static_cast<std::uint32_t>(y) ^ 0x800000u;
}

std::uint32_t TilePixel(int k, int x, int r) {
  // Row r takes the low four bits, enough even for the 13-row picture, x the bits above and k + 1
  // those from bit 20. TilePixel(1, 123, 7) is 0x200000 | 0x7B0 | 7 = 0x2007B7, so a swapped
  // track, row or column shows up.
  return static_cast<std::uint32_t>(k + 1) << 20 | static_cast<std::uint32_t>(x) << 4 |
         static_cast<std::uint32_t>(r);
}

void SaveBackground(int width = FFX_BACKGROUND_WIDTH, int height = FFX_BACKGROUND_HEIGHT) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      pixels[static_cast<std::size_t>(y) * width + x] = BackgroundPixel(x, y);
  }
  ASSERT_EQ(PCX_SaveRgb(kNames[0], pixels.data(), width, height), 1);
}

void SaveTile(int k, int width = FFX_TILE_WIDTH, int height = FFX_TILE_HEIGHT) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  for (int r = 0; r < height; ++r) {
    for (int x = 0; x < width; ++x)
      pixels[static_cast<std::size_t>(r) * width + x] = TilePixel(k, x, r);
  }
  ASSERT_EQ(PCX_SaveRgb(kNames[k + 1], pixels.data(), width, height), 1);
}

void SaveAll() {
  SaveBackground();
  for (int k = 0; k < FFX_TILE_COUNT; ++k) SaveTile(k);
}

TEST_F(FfxInit, LoadsEveryPixelWhereTheCompositionExpectsIt) {
  SaveAll();
  ASSERT_EQ(FFX_Init(), 1) << FFX_GetInitError();
  EXPECT_STREQ(FFX_GetInitError(), "");
  EXPECT_EQ(background[0], BackgroundPixel(0, 0));
  EXPECT_EQ(background[kBackgroundPixels - 1], BackgroundPixel(319, 239));
  // An inner pixel, index 121 * 320 + 17 = 38737, catches a wrong row stride that the two corners
  // could miss.
  EXPECT_EQ(background[121 * FFX_BACKGROUND_WIDTH + 17], BackgroundPixel(17, 121));
  EXPECT_EQ(background[5], 0u) << "black is held as 0";
  EXPECT_EQ(background[6], 1u) << "blue 1 is held as 1";
  for (int k = 0; k < FFX_TILE_COUNT; ++k) {
    EXPECT_EQ(tiles[k][0], TilePixel(k, 0, 0));
    EXPECT_EQ(tiles[k][7 * FFX_TILE_WIDTH + 123], TilePixel(k, 123, 7));
    EXPECT_EQ(tiles[k][kTilePixels - 1], TilePixel(k, 299, 11));
  }
  EXPECT_EQ(FFX_GetFrameCounter(), 0);
}

// What is wrong with the set, and the reason the failure must give, naming the file.
struct BadSet {
  // Also becomes the test's name suffix, so it may hold only letters, digits and underscores.
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything. It runs after
  // SetUp, already inside the fresh directory.
  void (*prepare)();
  const char* reason;
};

void PrintTo(const BadSet& c, std::ostream* os) { *os << c.name; }

class FfxInitRefuses : public FfxInit, public ::testing::WithParamInterface<BadSet> {};

TEST_P(FfxInitRefuses, ReturnsZeroNamingTheFileAndWhy) {
  GetParam().prepare();
  EXPECT_EQ(FFX_Init(), 0);
  // The whole text is compared, so each set should have a single fault to report.
  EXPECT_STREQ(FFX_GetInitError(), GetParam().reason);
  EXPECT_EQ(FFX_GetFrameCounter(), 0);
}

const BadSet kBadSets[] = {
    {"background_missing",
     [] {
       for (int k = 0; k < 3; ++k) SaveTile(k);
     },
     "fondo.pcx: cannot open: No such file or directory"},
    {"last_track_missing",
     [] {
       SaveBackground();
       SaveTile(0);
       SaveTile(1);
     },
     "pista3.pcx: cannot open: No such file or directory"},
    {"background_a_row_short",
     [] {
       SaveAll();
       SaveBackground(320, 239);
     },
     "fondo.pcx: 320 x 239, but exactly 320 x 240 is needed"},
    {"background_turned_on_its_side",
     [] {
       // Turned round, the picture still has 76800 pixels, so only a check of each side can refuse
       // it.
       SaveAll();
       SaveBackground(240, 320);
     },
     "fondo.pcx: 240 x 320, but exactly 320 x 240 is needed"},
    {"background_a_column_wider",
     [] {
       SaveAll();
       SaveBackground(321, 240);
     },
     "fondo.pcx: 321 x 240, but exactly 320 x 240 is needed"},
    {"track_a_row_taller",
     [] {
       SaveAll();
       SaveTile(1, 300, 13);
     },
     "pista2.pcx: 300 x 13, but exactly 300 x 12 is needed"},
    {"track_a_column_narrower",
     [] {
       SaveAll();
       SaveTile(0, 299, 12);
     },
     "pista1.pcx: 299 x 12, but exactly 300 x 12 is needed"},
    {"background_8_bit",
     [] {
       SaveAll();
       pcxtest::Bytes body;
       // 76800 / 60 = 1280 runs cover every pixel, leaving the plane count as the only thing
       // wrong.
       for (int i = 0; i < kBackgroundPixels / 60; ++i) pcxtest::Run(body, 60, 7);
       ASSERT_TRUE(
           pcxtest::WriteFile(kNames[0], pcxtest::File(pcxtest::Header(1, 320, 240), body)));
     },
     "fondo.pcx: an 8-bit picture; a three-plane one is needed"},
    {"background_8_bit_and_too_large",
     [] {
       // Refused by its header alone: its bytes would not fit the background's room.
       SaveAll();
       ASSERT_TRUE(
           pcxtest::WriteFile(kNames[0], pcxtest::File(pcxtest::Header(1, 1000, 1000), {})));
     },
     "fondo.pcx: an 8-bit picture; a three-plane one is needed"},
    {"track_cut_short",
     [] {
       SaveAll();
       pcxtest::Bytes file = pcxtest::ReadFile(kNames[3]);
       // The header still promises 300 x 12, but the last 10 bytes of the data are gone.
       file.resize(file.size() - 10);
       ASSERT_TRUE(pcxtest::WriteFile(kNames[3], file));
     },
     "pista3.pcx: the file ends before the image data is complete"},
    {"background_a_folder",
     [] {
       SaveAll();
       // mkdir fails while the name is taken, so the saved picture has to go first.
       std::remove(kNames[0]);
       ASSERT_EQ(mkdir(kNames[0], 0700), 0);
     },
     "fondo.pcx: not a regular file"},
};

INSTANTIATE_TEST_SUITE_P(Sets, FfxInitRefuses, ::testing::ValuesIn(kBadSets),
                         [](const auto& p) { return std::string(p.param.name); });

// The committed pictures: usable, see-through exactly over the haze window, and the three
// tracks one pattern stepped a third of its period apart, so that cycling them reads as motion.
TEST_F(FfxInit, CommittedPicturesSuitTheComposition) {
  for (const char* name : kNames) {
    const pcxtest::Bytes file = pcxtest::ReadFile(std::string(FFX_SOURCE_DIR) + "/assets/" + name);
    ASSERT_FALSE(file.empty()) << name;
    // Works on copies, so TearDown deletes these and not the committed pictures.
    ASSERT_TRUE(pcxtest::WriteFile(name, file));
  }
  ASSERT_EQ(FFX_Init(), 1) << FFX_GetInitError();
  for (int y = 0; y < FFX_BACKGROUND_HEIGHT; ++y) {
    for (int x = 0; x < FFX_BACKGROUND_WIDTH; ++x) {
      // The smoothing area, rows 10-89 and columns 180-299, plus the one-pixel border its averages
      // read.
      const bool window = y >= 9 && y <= 90 && x >= 179 && x <= 300;
      ASSERT_EQ(background[y * FFX_BACKGROUND_WIDTH + x] == 0, window)
          << "row " << y << " col " << x;
    }
  }
  const int kStep = 8;
  for (int k = 0; k < FFX_TILE_COUNT; ++k) {
    // The modulo closes the cycle: picture 2 must lead back to picture 0, so three steps of 8 make
    // the pattern repeat every 24 columns.
    const std::uint32_t* next = tiles[(k + 1) % FFX_TILE_COUNT];
    for (int r = 0; r < FFX_TILE_HEIGHT; ++r) {
      // Stops at column 291, as the last 8 columns have no counterpart 8 further on. Column 0 of
      // the next track is held against column 8 of this one.
      for (int x = 0; x + kStep < FFX_TILE_WIDTH; ++x) {
        ASSERT_EQ(next[r * FFX_TILE_WIDTH + x], tiles[k][r * FFX_TILE_WIDTH + x + kStep])
            << "track " << k << " row " << r << " col " << x;
      }
    }
  }
}

}  // namespace
