// Golden images: the default pictures composed for a few frame numbers, on every code path,
// compared pixel for pixel with the pictures stored in tests/effects_data. On a mismatch the
// test writes the frame it got and a picture of the differences into a folder of the build
// tree (FFX_GOLDEN_FAILURES_DIR), never into the source tree.
//
// To record them again (after a deliberate change, or new default pictures):
//   FFX_RECORD_GOLDEN=1 <build dir>/bin/ffx_render_golden_test
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "effects/ffx.h"
#include "effects/ffx_render_paths.h"
#include "png/pngio.h"

namespace {

constexpr int kWidth = FFX_FRAME_WIDTH;
constexpr int kHeight = FFX_FRAME_HEIGHT;
constexpr int kPixels = kWidth * kHeight;
constexpr std::uint32_t kLoud = 0x00FF00FF;  // a differing pixel in the diff picture

// Frame n is the frame buffer after n calls, from a zeroed buffer and a counter of 0.
const int kFrames[] = {1, 2, 60, 61, 500};

const char* PathName(int path) {
  const char* names[FFX_PATH_COUNT] = {"plain", "sse2", "avx2"};
  return names[path];
}

std::string FrameName(int frame, const std::string& suffix) {
  char name[64];
  std::snprintf(name, sizeof name, "frame_%04d%s.png", frame, suffix.c_str());
  return name;
}

std::string GoldenPath(int frame) {
  return std::string(FFX_SOURCE_DIR) + "/tests/effects_data/" + FrameName(frame, "");
}

// Where a failing frame's pictures go: frame_NNNN.PATH.actual.png and .diff.png.
std::string FailurePath(int frame, const char* path, const char* kind) {
  return std::string(FFX_GOLDEN_FAILURES_DIR) + "/" +
         FrameName(frame, std::string(".") + path + "." + kind);
}

bool Recording() {
  const char* value = std::getenv("FFX_RECORD_GOLDEN");
  return value != nullptr && std::string(value) == "1";
}

class Golden : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(Golden, MatchesStoredFrame) {
  const int frame = std::get<0>(GetParam());
  const int path = std::get<1>(GetParam());
  if (!FFX_HasRenderPath(path)) GTEST_SKIP() << "path not available on this machine";
  if (Recording() && path != FFX_PATH_PLAIN) GTEST_SKIP() << "recording from the plain path";
  ASSERT_EQ(FFX_SetRenderPath(path), 1);
  const std::string assets = std::string(FFX_SOURCE_DIR) + "/assets";
  ASSERT_EQ(chdir(assets.c_str()), 0) << assets;
  ASSERT_EQ(FFX_Init(), 1) << "the four default pictures in " << assets;

  std::vector<std::uint32_t> fb(kPixels, 0);
  FFX_SetFrameCounter(0);
  for (int n = 0; n < frame; ++n) FFX_Render(fb.data());

  const std::string golden = GoldenPath(frame);
  std::string error;
  if (Recording()) {
    ASSERT_TRUE(PNG_WritePixels(golden, fb.data(), kWidth, kHeight, kWidth, &error)) << error;
    std::printf("recorded %s\n", golden.c_str());
    return;
  }
  std::vector<std::uint32_t> expected;
  int width = 0;
  int height = 0;
  ASSERT_TRUE(PNG_ReadPixels(golden, &expected, &width, &height, &error))
      << error << "\nRecord the golden images with FFX_RECORD_GOLDEN=1 ffx_render_golden_test";
  ASSERT_EQ(width, kWidth);
  ASSERT_EQ(height, kHeight);

  std::vector<std::uint32_t> diff(kPixels);
  int differing = 0;
  for (int k = 0; k < kPixels; ++k) {
    // Matching pixels stay as a dim copy of the frame, so the differences can be placed.
    diff[k] = fb[k] == expected[k] ? (fb[k] >> 2) & 0x003F3F3Fu : kLoud;
    differing += fb[k] != expected[k];
  }
  const std::string actual = FailurePath(frame, PathName(path), "actual");
  const std::string diffPath = FailurePath(frame, PathName(path), "diff");
  if (differing == 0) {
    // Pictures left by an earlier failure no longer describe anything.
    std::remove(actual.c_str());
    std::remove(diffPath.c_str());
    return;
  }
  std::error_code made;
  std::filesystem::create_directories(FFX_GOLDEN_FAILURES_DIR, made);
  EXPECT_TRUE(PNG_WritePixels(actual, fb.data(), kWidth, kHeight, kWidth, &error)) << error;
  EXPECT_TRUE(PNG_WritePixels(diffPath, diff.data(), kWidth, kHeight, kWidth, &error)) << error;
  FAIL() << "frame " << frame << " on the " << PathName(path) << " path differs from " << golden
         << " in " << differing << " pixels.\nWrote what it got to " << actual
         << "\nand the differing pixels, in magenta, to " << diffPath
         << ".\nIf the change is intended (or the default pictures changed), record the golden "
            "images again:\n  FFX_RECORD_GOLDEN=1 <build dir>/bin/ffx_render_golden_test";
}

std::string GoldenName(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
  return "Frame" + std::to_string(std::get<0>(info.param)) + "_" +
         PathName(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(DefaultPictures, Golden,
                         ::testing::Combine(::testing::ValuesIn(kFrames),
                                            ::testing::Values(FFX_PATH_PLAIN, FFX_PATH_SSE2,
                                                              FFX_PATH_AVX2)),
                         GoldenName);

}  // namespace
