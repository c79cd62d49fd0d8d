// makeicons: the icons are the frame's square resampled without a shift or a change of
// brightness, the screenshot is the frame enlarged, the Windows icon file holds the same
// icons (and so does the one committed for the Windows build), and a wrong command line is
// refused.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "effects/ffx.h"
#include "effects/ffx_render_paths.h"
#include "png/pngio.h"
#include "tests/tools/image_set.h"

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

using testimages::FreeImageSet;

// The frame the tool should show, composed here from the same pictures.
Picture ShownFrame() {
  const fs::path here = fs::current_path();
  fs::current_path(Assets());
  FreeImageSet();
  EXPECT_EQ(FFX_Init(), 1) << FFX_GetInitError();
  fs::current_path(here);
  Picture frame{FFX_FRAME_WIDTH, FFX_FRAME_HEIGHT,
                std::vector<Pixel>(static_cast<std::size_t>(FFX_FRAME_WIDTH) * FFX_FRAME_HEIGHT)};
  // From the first frame, as the tool composes it, whichever test asked before.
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

using Bytes = std::vector<unsigned char>;

std::uint32_t LittleEndian(const Bytes& data, std::size_t at, int bytes) {
  std::uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i)
    value = value << 8 | data.at(at + static_cast<std::size_t>(i));
  return value;
}

// The pictures of a Windows icon file, read as Windows reads them: a directory of entries,
// each a PNG file or a bitmap of twice its height (the colours bottom row first, then the
// mask of one bit a pixel). Every pixel must be opaque, in the colours and in the mask.
std::vector<Picture> WindowsIcons(const fs::path& path, const fs::path& scratch) {
  std::ifstream file(path, std::ios::binary);
  const Bytes data{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  std::vector<Picture> icons;
  EXPECT_GE(data.size(), 6u) << path;
  if (data.size() < 6) return icons;
  EXPECT_EQ(LittleEndian(data, 0, 2), 0u);
  EXPECT_EQ(LittleEndian(data, 2, 2), 1u) << "an icon file";
  const std::uint32_t count = LittleEndian(data, 4, 2);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t entry = 6 + 16 * i;
    const int side = data.at(entry) == 0 ? 256 : data.at(entry);
    EXPECT_EQ(data.at(entry + 1), data.at(entry)) << "square";
    const std::size_t size = LittleEndian(data, entry + 8, 4);
    const std::size_t at = LittleEndian(data, entry + 12, 4);
    EXPECT_LE(at + size, data.size()) << "entry " << i;
    if (at + size > data.size()) break;
    const Bytes image(data.begin() + static_cast<long>(at),
                      data.begin() + static_cast<long>(at + size));
    Picture picture;
    if (image.size() > 8 && std::string(image.begin() + 1, image.begin() + 4) == "PNG") {
      const fs::path png = scratch / ("entry" + std::to_string(i) + ".png");
      std::ofstream(png, std::ios::binary)
          .write(reinterpret_cast<const char*>(image.data()), static_cast<long>(image.size()));
      picture = Read(png);
    } else {
      EXPECT_EQ(LittleEndian(image, 0, 4), 40u) << "a bitmap's header";
      EXPECT_EQ(LittleEndian(image, 4, 4), static_cast<std::uint32_t>(side));
      EXPECT_EQ(LittleEndian(image, 8, 4), 2u * side) << "colours and mask";
      EXPECT_EQ(LittleEndian(image, 14, 2), 32u) << "bits a pixel";
      const std::size_t maskRow = (static_cast<std::size_t>(side) + 31) / 32 * 4;
      const std::size_t colours = 40, mask = colours + 4u * side * side;
      EXPECT_EQ(image.size(), mask + maskRow * side);
      if (image.size() != mask + maskRow * side) break;
      picture = {side, side, std::vector<Pixel>(static_cast<std::size_t>(side) * side)};
      for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
          const std::uint32_t bgra = LittleEndian(
              image, colours + 4 * (static_cast<std::size_t>(side - 1 - y) * side + x), 4);
          EXPECT_EQ(bgra >> 24, 0xFFu) << "opaque at (" << x << ", " << y << ")";
          picture.pixels[static_cast<std::size_t>(y) * side + x] = bgra & 0xFFFFFF;
        }
      }
      EXPECT_EQ(std::count(image.begin() + static_cast<long>(mask), image.end(), 0),
                static_cast<long>(maskRow * side))
          << "the mask hides no pixel";
    }
    EXPECT_EQ(picture.width, side) << "entry " << i;
    icons.push_back(picture);
  }
  return icons;
}

// The icon file the tool writes, and the one committed for the Windows build (the build has
// no tool of its own to draw it): the same pictures as the PNG icons, in each size.
TEST_F(MakeIcons, WindowsIconFilesHoldTheSameIcons) {
  const fs::path committed = fs::path(FFX_SOURCE_DIR) / "platform/win32/ffxdemo.ico";
  for (const fs::path& file : {*out / "ffxdemo.ico", committed}) {
    SCOPED_TRACE(file.string());
    const std::vector<Picture> icons = WindowsIcons(file, *out);
    std::vector<int> sizes;
    for (const Picture& icon : icons) {
      sizes.push_back(icon.width);
      EXPECT_TRUE(icon.pixels == Icon(icon.width).pixels)
          << icon.width << " x " << icon.width
          << " differs from the PNG icon; remake the committed "
          << "file: makeicons assets DIR 16 24 32 48 64 128 256, then copy DIR/ffxdemo.ico";
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 128, 256}));
  }
}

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
