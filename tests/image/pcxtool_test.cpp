// pcxtool and makeart as a person runs them: their output lines, exit status and files.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "image/pcx.h"
#include "tests/image/pcx_fixture.h"
#include "png/pngio.h"

namespace {

const std::string kAssets = std::string(FFX_SOURCE_DIR) + "/assets/";

struct ToolRun {
  int status;       // exit status, or -1 if it did not exit normally
  std::string out;  // standard output
  std::string err;  // standard error
};

// Goes through a byte vector, so embedded zero bytes survive in the string.
std::string Slurp(const std::string& path) {
  const pcxtest::Bytes bytes = pcxtest::ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// Counts newline characters, so a last line without one is not counted: "a\nb" gives 1.
int Lines(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

// Must be called from inside a running test, because the capture files take their stem from the
// current test's name. The arguments go to the shell unquoted, so spaces separate them and a path
// must not contain any.
ToolRun Tool(const std::string& args) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string stem = std::string("tool-") + info->name();
  const std::string command =
      std::string(FFX_PCXTOOL) + " " + args + " >" + stem + ".out 2>" + stem + ".err";
  const int raw = std::system(command.c_str());
  ToolRun run;
  // std::system returns a wait status, not the exit code; on Linux an exit with 1 arrives as 256,
  // so the macros have to unpack it.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  // Both streams are copied into the result at once, since the next call from the same test
  // overwrites the files.
  run.out = Slurp(stem + ".out");
  run.err = Slurp(stem + ".err");
  return run;
}

TEST(PcxTool, InfoSaysTheCommittedPicturesAreUsable) {
  const ToolRun run = Tool("info " + kAssets + "fondo.pcx " + kAssets + "pista1.pcx " + kAssets +
                           "pista2.pcx " + kAssets + "pista3.pcx");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Lines(run.out), 4) << run.out;
  // Searches from the bare file name, because the tool was given the path with the assets
  // directory in front.
  EXPECT_NE(run.out.find("fondo.pcx: three-plane, run-length, 320 x 240: usable as background"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("pista3.pcx: three-plane, run-length, 300 x 12: usable as track"),
            std::string::npos)
      << run.out;
}

TEST(PcxTool, InfoGivesOneReasonPerBadFileAndFails) {
  // A picture that decodes but has the wrong shape counts as good here: its line goes to standard
  // output, while the three unreadable files are reported on standard error.
  const pcxtest::Bytes good = pcxtest::File(pcxtest::Header(1, 2, 1, 0), {1, 2});
  ASSERT_TRUE(pcxtest::WriteFile("info-good.pcx", good));
  // 0xC3 announces a run of three, but the byte to repeat never comes.
  ASSERT_TRUE(pcxtest::WriteFile("info-cut.pcx", pcxtest::File(pcxtest::Header(3, 4, 4), {0xC3})));
  ASSERT_TRUE(pcxtest::WriteFile("info-planes.pcx", pcxtest::File(pcxtest::Header(4, 4, 4), {})));
  // The good file comes first and the failures follow, so the three error lines also show that the
  // tool goes on after a bad file.
  const ToolRun run = Tool("info info-good.pcx info-missing.pcx info-cut.pcx info-planes.pcx");
  EXPECT_NE(run.status, 0);
  EXPECT_EQ(run.out,
            "info-good.pcx: 8-bit, raw, 2 x 1, no palette: not usable by the demo (it needs "
            "three-plane 320 x 240 or 300 x 12)\n");
  EXPECT_EQ(Lines(run.err), 3) << run.err;
  EXPECT_NE(run.err.find("info-missing.pcx: cannot open"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("info-cut.pcx: the file ends before the image data is complete"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("info-planes.pcx: the number of planes"), std::string::npos) << run.err;
}

TEST(PcxTool, PngRoundTripKeepsEveryPixel) {
  const int kWidth = 321;  // odd: the written file pads its plane lines
  const int kHeight = 9;
  const auto pixels = pcxtest::TestPixels(kWidth, kHeight, 3);
  std::string error;
  ASSERT_TRUE(PNG_WritePixels("trip-in.png", pixels.data(), kWidth, kHeight, kWidth, &error))
      << error;
  ToolRun run = Tool("from-png trip-in.png trip.pcx");
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::uint32_t> decoded(pixels.size());
  PcxInfo info{};
  // The capacity is in bytes: 321 x 9 pixels of 4 bytes make 11556. Decoding the middle file
  // directly tells a fault in from-png apart from one in to-png.
  ASSERT_EQ(PCX_Load("trip.pcx", decoded.data(), decoded.size() * 4, nullptr, &info, nullptr), 1);
  EXPECT_EQ(info.planes, PCX_PLANES_RGB);
  EXPECT_NE(info.encoding, 0);
  EXPECT_EQ(decoded, pixels);

  run = Tool("to-png trip.pcx trip-out.png");
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::uint32_t> back;
  int width = 0;
  int height = 0;
  ASSERT_TRUE(PNG_ReadPixels("trip-out.png", &back, &width, &height, &error)) << error;
  EXPECT_EQ(width, kWidth);
  EXPECT_EQ(height, kHeight);
  EXPECT_EQ(back, pixels);
}

TEST(PcxTool, EightBitPictureGoesToPngThroughItsPalette) {
  // Three pixels with the indices 0, 1 and 2, then 12, the marker byte that precedes a 256-colour
  // palette.
  pcxtest::Bytes body = {0, 1, 2, 12};
  for (int i = 0; i < 256; ++i) {
    body.push_back(static_cast<std::uint8_t>(i));
    body.push_back(static_cast<std::uint8_t>(255 - i));
    body.push_back(static_cast<std::uint8_t>(i / 2));
  }
  ASSERT_TRUE(pcxtest::WriteFile("p8.pcx", pcxtest::File(pcxtest::Header(1, 3, 1), body)));
  const ToolRun run = Tool("to-png p8.pcx p8.png");
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::uint32_t> pixels;
  int width = 0;
  int height = 0;
  std::string error;
  ASSERT_TRUE(PNG_ReadPixels("p8.png", &pixels, &width, &height, &error)) << error;
  // Entry i is red i, green 255 - i, blue i / 2, so index 2 gives 2, 253, 1, which is 0x02FD01.
  // The three channels differ, so swapped channels would show.
  EXPECT_EQ(pixels, (std::vector<std::uint32_t>{0x00FF00, 0x01FE00, 0x02FD01}));
}

TEST(PcxTool, BadInputGivesOneLineAndFails) {
  // Six bytes, shorter than the eight-byte PNG signature.
  ASSERT_TRUE(pcxtest::WriteFile("not-a-png.png", {'P', 'C', 'X', 0, 1, 2}));
  // The header promises 2048 x 65535 pixels in three planes, about 400 million bytes, and no image
  // data follows.
  ASSERT_TRUE(
      pcxtest::WriteFile("hostile.pcx", pcxtest::File(pcxtest::Header(3, 2048, 65535), {})));
  const struct {
    const char* args;
    const char* reason;
  } cases[] = {
      {"from-png not-a-png.png out.pcx", "not a PNG file"},
      {"from-png missing.png out.pcx", "cannot open"},
      {"to-png hostile.pcx out.png", "the file ends before the image data is complete"},
      {"to-png missing.pcx out.png", "cannot open"},
      {"frobnicate", "usage"},
      {"to-png only-one-argument.pcx", "usage"},
  };
  for (const auto& c : cases) {
    const ToolRun run = Tool(c.args);
    EXPECT_NE(run.status, 0) << c.args;
    EXPECT_NE(run.status, -1) << c.args << ": did not exit normally";
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << c.args << ": " << run.err;
    // The one-line rule is checked only for file errors, not for the usage text.
    if (std::string(c.reason) != "usage") {
      EXPECT_EQ(Lines(run.err), 1) << c.args << ": " << run.err;
    }
  }
}

// The committed pictures are exactly what makeart draws, so they can be remade from code.
TEST(MakeArt, RedrawsTheCommittedPictures) {
  // Starts from an empty directory, so a picture left by an earlier run cannot pass for a fresh
  // one.
  ASSERT_EQ(std::system("rm -rf art && mkdir art"), 0);
  ASSERT_EQ(std::system((std::string(FFX_MAKEART) + " art").c_str()), 0);
  for (const char* name : {"fondo.pcx", "pista1.pcx", "pista2.pcx", "pista3.pcx"}) {
    const pcxtest::Bytes drawn = pcxtest::ReadFile(std::string("art/") + name);
    // Without this, two empty reads would compare equal and the test would pass with nothing
    // drawn.
    ASSERT_FALSE(drawn.empty()) << name;
    // Comparing inside EXPECT_TRUE keeps the picture bytes out of the failure message, and the
    // loop still goes on to the next picture.
    EXPECT_TRUE(drawn == pcxtest::ReadFile(kAssets + name))
        << name << " differs from makeart's drawing; run: makeart assets";
  }
}

}  // namespace
