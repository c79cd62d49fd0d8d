// makeicons: the icons are the frame's square resampled without a shift or a change of
// brightness, the screenshot is the frame enlarged, and a wrong command line is refused.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "effects/ffx.h"
#include "png/pngio.h"

namespace {

namespace fs = std::filesystem;
using Pixel = std::uint32_t;

// What makeicons shows: the frame after 500 compositions, and in the icons its square of
// 128 pixels from column 24, row 0.
constexpr int kShownFrame = 500;
constexpr int kSide = 128;
constexpr int kLeft = 24;
constexpr int kTop = 0;
constexpr int kScreenshotScale = 3;

std::string Assets() { return std::string(FFX_SOURCE_DIR) + "/assets"; }

fs::path FreshFolder() {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "." + test->name();
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  const fs::path folder = fs::current_path() / "makeicons-runs" / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// Runs the tool with `arguments` (quoted for the shell), its standard error into the file
// `errors`; its exit code, and what it said in *said.
int RunTool(const std::string& arguments, const fs::path& errors, std::string* said = nullptr) {
  const std::string command =
      std::string(FFX_MAKEICONS) + " " + arguments + " 2>'" + errors.string() + "'";
  const int status = std::system(command.c_str());
  if (said != nullptr) {
    said->clear();
    if (FILE* file = std::fopen(errors.c_str(), "r")) {
      char buffer[512];
      std::size_t got = 0;
      while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) said->append(buffer, got);
      std::fclose(file);
    }
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<Pixel> pixels;
  Pixel At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

Picture Read(const fs::path& path) {
  Picture picture;
  std::string error;
  EXPECT_TRUE(
      PNG_ReadPixels(path.string(), &picture.pixels, &picture.width, &picture.height, &error))
      << path << ": " << error;
  return picture;
}

// The frame the tool should show, composed here from the same pictures.
Picture ShownFrame() {
  const fs::path here = fs::current_path();
  fs::current_path(Assets());
  EXPECT_EQ(FFX_Init(), 1) << FFX_GetInitError();
  fs::current_path(here);
  Picture frame{FFX_FRAME_WIDTH, FFX_FRAME_HEIGHT,
                std::vector<Pixel>(static_cast<std::size_t>(FFX_FRAME_WIDTH) * FFX_FRAME_HEIGHT)};
  FFX_SetFrameCounter(0);
  for (int i = 0; i < kShownFrame; ++i) FFX_Render(frame.pixels.data());
  return frame;
}

int Channel(Pixel p, int c) { return static_cast<int>((p >> (16 - 8 * c)) & 0xFF); }

// Each channel's mean over a rectangle of the picture.
void Mean(const Picture& p, int left, int top, int side, double out[3]) {
  for (int c = 0; c < 3; ++c) {
    double sum = 0;
    for (int y = top; y < top + side; ++y) {
      for (int x = left; x < left + side; ++x) sum += Channel(p.At(x, y), c);
    }
    out[c] = sum / (static_cast<double>(side) * side);
  }
}

class MakeIcons : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Each process makes the files anew in a folder of its own (ctest runs a process a test).
    out = new fs::path(fs::current_path() / "makeicons-out" / std::to_string(getpid()));
    fs::remove_all(*out);
    fs::create_directories(*out);
    std::string said;
    ASSERT_EQ(RunTool("'" + Assets() + "' '" + out->string() + "' 16 24 32 48 64 128 256",
                      *out / "stderr.txt", &said),
              0)
        << said;
  }
  static void TearDownTestSuite() {
    fs::remove_all(*out);
    delete out;
  }
  static Picture Icon(int size) {
    const std::string theme = std::to_string(size) + "x" + std::to_string(size);
    return Read(*out / "hicolor" / theme / "apps" / "ffxdemo.png");
  }
  static fs::path* out;
};
fs::path* MakeIcons::out = nullptr;

// Sizes that divide the square or that it divides: each icon pixel stands for a whole block
// of the frame (or the frame's pixel for a block of the icon), so it is exactly that block's
// rounded mean. An offset, a crop of the wrong place or weights that do not add up to one
// show here.
TEST_F(MakeIcons, WholeRatioSizesAreTheBlocksMeans) {
  const Picture frame = ShownFrame();
  for (int size : {16, 32, 64, 128, 256}) {
    SCOPED_TRACE("size " + std::to_string(size));
    const Picture icon = Icon(size);
    ASSERT_EQ(icon.width, size);
    ASSERT_EQ(icon.height, size);
    int wrong = 0;
    for (int y = 0; y < size && wrong < 5; ++y) {
      for (int x = 0; x < size && wrong < 5; ++x) {
        double mean[3];
        if (size <= kSide) {
          const int block = kSide / size;
          Mean(frame, kLeft + x * block, kTop + y * block, block, mean);
        } else {
          const int scale = size / kSide;
          Mean(frame, kLeft + x / scale, kTop + y / scale, 1, mean);
        }
        for (int c = 0; c < 3; ++c) {
          if (std::abs(Channel(icon.At(x, y), c) - mean[c]) > 0.5 + 1e-9) {
            ADD_FAILURE() << "pixel (" << x << ", " << y << ") channel " << c << " is "
                          << Channel(icon.At(x, y), c) << ", the block's mean " << mean[c];
            ++wrong;
            break;
          }
        }
      }
    }
  }
}

// Sizes between the whole ratios mix neighbouring pixels: the whole icon keeps the square's
// brightness, and its quarters the brightness of the square's quarters (nothing shifted).
TEST_F(MakeIcons, OtherSizesKeepBrightnessInPlace) {
  const Picture frame = ShownFrame();
  for (int size : {24, 48}) {
    SCOPED_TRACE("size " + std::to_string(size));
    const Picture icon = Icon(size);
    ASSERT_EQ(icon.width, size);
    for (int quarter = 0; quarter < 4; ++quarter) {
      const int qx = quarter % 2, qy = quarter / 2;
      double want[3], got[3];
      Mean(frame, kLeft + qx * kSide / 2, kTop + qy * kSide / 2, kSide / 2, want);
      Mean(icon, qx * size / 2, qy * size / 2, size / 2, got);
      // Rounding moves each pixel by at most a half; the quarter's edge pixels share a
      // neighbour's part.
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 3.0) << "quarter " << quarter;
    }
  }
}

TEST_F(MakeIcons, ScreenshotIsTheFrameEnlarged) {
  const Picture frame = ShownFrame();
  const Picture shot = Read(*out / "screenshot.png");
  ASSERT_EQ(shot.width, FFX_FRAME_WIDTH * kScreenshotScale);
  ASSERT_EQ(shot.height, FFX_FRAME_HEIGHT * kScreenshotScale);
  int wrong = 0;
  for (int y = 0; y < shot.height && wrong < 5; ++y) {
    for (int x = 0; x < shot.width && wrong < 5; ++x) {
      const Pixel want = frame.At(x / kScreenshotScale, y / kScreenshotScale);
      if (shot.At(x, y) != want) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << shot.At(x, y)
                      << ", the frame's " << want;
        ++wrong;
      }
    }
  }
}

struct BadCommand {
  const char* name;
  const char* sizes;  // after the pictures' and the output folder
  const char* pictures;
  int exitCode;
  const char* said;  // part of what it says on standard error
};

void PrintTo(const BadCommand& c, std::ostream* os) { *os << c.name; }

class MakeIconsRefuses : public ::testing::TestWithParam<BadCommand> {};

TEST_P(MakeIconsRefuses, WithAReason) {
  const BadCommand& c = GetParam();
  const fs::path folder = FreshFolder();
  const fs::path out = folder / "out";
  const std::string pictures = c.pictures[0] != '\0' ? c.pictures : Assets();
  std::string said;
  EXPECT_EQ(
      RunTool("'" + pictures + "' '" + out.string() + "' " + c.sizes, folder / "stderr.txt", &said),
      c.exitCode);
  EXPECT_NE(said.find(c.said), std::string::npos) << said;
  EXPECT_FALSE(fs::exists(out / "screenshot.png"));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, MakeIconsRefuses,
    ::testing::Values(BadCommand{"no_sizes", "", "", 2, "too few arguments"},
                      BadCommand{"size_zero", "16 0", "", 2, "not a size from 1 to 1024: 0"},
                      BadCommand{"size_with_text", "16x16", "", 2, "not a size"},
                      BadCommand{"size_too_large", "4096", "", 2, "not a size"},
                      BadCommand{"no_pictures", "16", "/nonexistent-pictures", 1,
                                 "/nonexistent-pictures"},
                      BadCommand{"pictures_missing", "16", "/", 1, "fondo.pcx: cannot open"}),
    [](const ::testing::TestParamInfo<BadCommand>& p) { return std::string(p.param.name); });

}  // namespace
