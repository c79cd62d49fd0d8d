// ffx-present: its answers are the kit's own (the rectangle, the window, the scale step's
// picture), its mask marks only output pixels that no moving frame pixel reaches, and a
// command line it cannot use gets one line and a non-zero exit.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "image/pcx.h"
#include "platform/kit/present.h"
#include "platform/kit/scale.h"
#include "png/pngio.h"
#include "tests/app/run_helpers.h"

namespace {

// Runs the ffx-present program through the shell and holds what it prints and writes against
// results computed in the same process. RunTool starts it and brings back its exit code and both
// output streams. The expected rectangles come from plat::PresentRect and plat::WindowPlacement,
// the expected pictures from KitPicture, which calls plat::ScaleToOutput on the pattern of Frame.
// The tests therefore show that the tool and the kit agree, not that the kit's scaling is itself
// right. Files a run needs must be written before it, and its exit code checked before its
// pictures are read.
constexpr int kModeWidth = 320;
constexpr int kModeHeight = 240;

struct ToolRun {
  int exitCode = -1;
  std::string output;
  std::string errors;
};

// Binary mode and appending by length keep zero bytes and line ends as they are, which the PPM
// check relies on. A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadText(const std::string& path) {
  std::string text;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    char buffer[512];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    std::fclose(file);
  }
  return text;
}

// The arguments reach the shell unquoted, so a path in them must hold no spaces or shell
// characters. Both streams go to files because std::system returns only a status.
ToolRun RunTool(const std::string& arguments) {
  const std::string streams = testrun::FreshFolder("streams");
  const std::string line = std::string(FFX_PRESENT_TOOL) + " " + arguments + " >" + streams +
                           "/out.txt 2>" + streams + "/err.txt";
  ToolRun run;
  const int status = std::system(line.c_str());
  // A status that is not a normal exit becomes -1, a code no test here expects, so it fails
  // wherever the exit code is checked.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.output = ReadText(streams + "/out.txt");
  run.errors = ReadText(streams + "/err.txt");
  return run;
}

// The tool's answer is one line of left, top, width and height, for example "320 60 1280 960" with
// its line end.
std::string RectLine(const plat::Rect& r) {
  return std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) + " " +
         std::to_string(r.height) + "\n";
}

// The words --scale takes. The switch has no default, so a compiler that warns about unhandled
// enumerators can point here when a scaling is added; the empty string after it covers values
// outside the enumeration.
const char* ScaleName(plat::ScaleMode scale) {
  switch (scale) {
    case plat::ScaleMode::kInteger:
      return "integer";
    case plat::ScaleMode::kAspect:
      return "aspect";
    case plat::ScaleMode::kStretch:
      return "stretch";
  }
  return "";
}

// Sharp sampling has no option of its own and is asked for by leaving --smooth out; the refusal
// test below expects --sharp to be unknown.
std::string PresentationOptions(const plat::Presentation& p) {
  return std::string("--scale ") + ScaleName(p.scale) +
         (p.sampling == plat::Sampling::kSmooth ? " --smooth" : "");
}

// Every pixel unlike its neighbours, so that one taken from the wrong place shows.
std::vector<std::uint32_t> Frame() {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kModeWidth) * kModeHeight);
  for (int y = 0; y < kModeHeight; ++y) {
    for (int x = 0; x < kModeWidth; ++x) {
      // Red steps by 7 (modulo 256) from column to column and green by 1 from row to row. Rows end
      // at 239, so green fits its byte without wrapping, and the top byte stays 0.
      pixels[static_cast<std::size_t>(y) * kModeWidth + x] =
          static_cast<std::uint32_t>(x * 7 % 256) << 16 | static_cast<std::uint32_t>(y) << 8 |
          static_cast<std::uint32_t>((x * y) % 251);
    }
  }
  return pixels;
}

std::vector<std::uint32_t> KitPicture(const std::vector<std::uint32_t>& frame, int width,
                                      int height, const plat::Presentation& presentation) {
  // The fill is a marker: a pixel the scale step left unwritten would keep it and differ from the
  // tool's picture. Row strides are in bytes, four a pixel.
  std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height, 0x12345678u);
  plat::ScaleScratch scratch;
  EXPECT_TRUE(
      plat::ScaleToOutput({reinterpret_cast<const std::uint8_t*>(frame.data()), kModeWidth,
                           kModeHeight, kModeWidth * 4},
                          {reinterpret_cast<std::uint8_t*>(out.data()), width, height, width * 4},
                          presentation, scratch));
  return out;
}

std::vector<std::uint32_t> ReadPng(const std::string& path, int& width, int& height) {
  std::vector<std::uint32_t> pixels;
  std::string error;
  // EXPECT rather than ASSERT, since a fatal assertion can only return from a void function. After
  // a failure the caller still goes on, so it checks width and height before it indexes the
  // pixels.
  EXPECT_TRUE(PNG_ReadPixels(path, &pixels, &width, &height, &error)) << error;
  return pixels;
}

// Each scaling with each sampling. A new scaling belongs here, in ScaleName and in the list of the
// rectangle test.
constexpr plat::Presentation kPresentations[] = {
    {plat::ScaleMode::kInteger, plat::Sampling::kSharp},
    {plat::ScaleMode::kInteger, plat::Sampling::kSmooth},
    {plat::ScaleMode::kAspect, plat::Sampling::kSharp},
    {plat::ScaleMode::kAspect, plat::Sampling::kSmooth},
    {plat::ScaleMode::kStretch, plat::Sampling::kSharp},
    {plat::ScaleMode::kStretch, plat::Sampling::kSmooth},
};

TEST(PresentTool, PrintsTheKitsRectangleAndWindow) {
  const int outputs[][2] = {{1366, 768}, {800, 600}, {1280, 1024}, {1000, 500},
                            {300, 200},  {1, 1},     {1170, 2532}, {959, 719}};
  // The sampling does not move the picture: each scaling once, sharp or smooth by turns.
  int turn = 0;
  for (const auto& o : outputs) {
    for (const plat::ScaleMode scale :
         {plat::ScaleMode::kInteger, plat::ScaleMode::kAspect, plat::ScaleMode::kStretch}) {
      // Three scalings an output is an odd number, so a scaling's sampling changes from one output
      // to the next: integer is sharp at turn 1 and smooth at turn 4. Over the eight outputs each
      // scaling runs four times either way.
      const plat::Presentation p{
          scale, ++turn % 2 == 0 ? plat::Sampling::kSmooth : plat::Sampling::kSharp};
      const std::string size = std::to_string(o[0]) + "x" + std::to_string(o[1]);
      SCOPED_TRACE(size + " " + PresentationOptions(p));
      const ToolRun run = RunTool("--output " + size + " " + PresentationOptions(p));
      EXPECT_EQ(run.exitCode, 0) << run.errors;
      EXPECT_EQ(run.output,
                RectLine(plat::PresentRect(o[0], o[1], kModeWidth, kModeHeight, p.scale)));
    }
  }
  // With no option, the default presentation.
  EXPECT_EQ(RunTool("--output 1920x1080").output, "320 60 1280 960\n");
  // Two areas do not start at the origin, so a placement that dropped the offset would show. The
  // option is written WIDTHxHEIGHT+X+Y, as in 1920x1052+0+28.
  const plat::Rect areas[] = {{0, 0, 1366, 768}, {0, 28, 1920, 1052}, {1920, 0, 1280, 1024}};
  for (const plat::Rect& a : areas) {
    const std::string area = std::to_string(a.width) + "x" + std::to_string(a.height) + "+" +
                             std::to_string(a.x) + "+" + std::to_string(a.y);
    EXPECT_EQ(RunTool("--work-area " + area).output,
              RectLine(plat::WindowPlacement(a, kModeWidth, kModeHeight)))
        << area;
  }
}

TEST(PresentTool, WritesTheScaleStepsPictureOfAPngOrPcxFrame) {
  const std::string folder = testrun::FreshFolder("pictures");
  const std::vector<std::uint32_t> frame = Frame();
  ASSERT_TRUE(PNG_WritePixels(folder + "/frame.png", frame.data(), kModeWidth, kModeHeight,
                              kModeWidth, nullptr));
  ASSERT_TRUE(PCX_SaveRgb((folder + "/frame.pcx").c_str(), frame.data(), kModeWidth, kModeHeight));
  // Scales between whole numbers on both axes, and below the mode's size.
  const int outputs[][2] = {{1000, 700}, {211, 150}};
  for (const char* input : {"frame.png", "frame.pcx"}) {
    for (const auto& o : outputs) {
      for (const plat::Presentation& p : kPresentations) {
        const std::string size = std::to_string(o[0]) + "x" + std::to_string(o[1]);
        SCOPED_TRACE(std::string(input) + " " + size + " " + PresentationOptions(p));
        const ToolRun run =
            RunTool("--output " + size + " " + PresentationOptions(p) + " --frame " + folder + "/" +
                    input + " --picture " + folder + "/shown.png");
        // Each run writes the same shown.png, so a failed one could leave the previous picture to
        // be compared; the test stops here first.
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        int width = 0;
        int height = 0;
        const std::vector<std::uint32_t> shown = ReadPng(folder + "/shown.png", width, height);
        ASSERT_EQ(width, o[0]);
        ASSERT_EQ(height, o[1]);
        EXPECT_TRUE(shown == KitPicture(frame, o[0], o[1], p));
      }
    }
  }
  // A PPM: the same pixels, red, green and blue bytes after its header.
  const plat::Presentation smooth{plat::ScaleMode::kStretch, plat::Sampling::kSmooth};
  ASSERT_EQ(RunTool("--output 7x5 --scale stretch --smooth --frame " + folder +
                    "/frame.png --picture " + folder + "/shown.ppm")
                .exitCode,
            0);
  const std::string ppm = ReadText(folder + "/shown.ppm");
  const std::string header = "P6\n7 5\n255\n";
  ASSERT_EQ(ppm.substr(0, header.size()), header);
  // The header is 11 bytes and the pixels 105, so 116 in all. Checking this first keeps every
  // index of the loop below inside the string.
  ASSERT_EQ(ppm.size(), header.size() + 7 * 5 * 3);
  const std::vector<std::uint32_t> want = KitPicture(frame, 7, 5, smooth);
  for (std::size_t i = 0; i < want.size(); ++i) {
    const auto byte = [&](std::size_t k) {
      // Where char is signed, a byte of 128 or more would widen to a negative number and spoil the
      // bits above it; the cast to unsigned char prevents that.
      return static_cast<std::uint32_t>(static_cast<unsigned char>(ppm[header.size() + 3 * i + k]));
    };
    ASSERT_EQ(byte(0) << 16 | byte(1) << 8 | byte(2), want[i]) << "pixel " << i;
  }
}

// Two frames that differ only inside the moving areas: where the mask is white their
// pictures agree; sharp, where it is black they differ (each moving pixel changed in every
// channel); around the picture it is white.
TEST(PresentTool, MaskMarksTheOutputPixelsNoMovingFramePixelReaches) {
  const std::string folder = testrun::FreshFolder("mask");
  const std::vector<std::uint32_t> still = Frame();
  std::vector<std::uint32_t> moved = still;
  // Left, top, right and bottom, the last two included. The same numbers stand in the --moving
  // options below and must change together. The areas must not overlap either, since inverting a
  // pixel twice would restore it.
  const int areas[][4] = {{10, 120, 309, 227}, {179, 9, 300, 90}};
  for (const auto& a : areas) {
    for (int y = a[1]; y <= a[3]; ++y) {
      for (int x = a[0]; x <= a[2]; ++x)
        moved[static_cast<std::size_t>(y) * kModeWidth + x] ^= 0xFFFFFFu;
    }
  }
  for (const plat::Presentation& p : kPresentations) {
    SCOPED_TRACE(PresentationOptions(p));
    const ToolRun run =
        RunTool("--output 1000x700 " + PresentationOptions(p) +
                " --moving 10,120,309,227 --moving 179,9,300,90 --mask " + folder + "/mask.png");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    int width = 0;
    int height = 0;
    const std::vector<std::uint32_t> mask = ReadPng(folder + "/mask.png", width, height);
    ASSERT_EQ(width, 1000);
    ASSERT_EQ(height, 700);
    const std::vector<std::uint32_t> a = KitPicture(still, width, height, p);
    const std::vector<std::uint32_t> b = KitPicture(moved, width, height, p);
    const plat::Rect dest = plat::PresentRect(width, height, kModeWidth, kModeHeight, p.scale);
    long compared = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * width + x;
        // Only pure black and pure white are allowed, so the test for non-zero below means white.
        ASSERT_TRUE(mask[i] == 0 || mask[i] == 0xFFFFFFu) << x << ", " << y;
        if (!dest.Contains(x, y)) {
          ASSERT_EQ(mask[i], 0xFFFFFFu) << x << ", " << y;
        }
        if (mask[i] != 0) {
          ++compared;
          ASSERT_EQ(a[i], b[i]) << "marked static but reached at " << x << ", " << y;
        } else if (p.sampling == plat::Sampling::kSharp) {
          ASSERT_NE(a[i], b[i]) << "marked moving but not reached at " << x << ", " << y;
        }
      }
    }
    // The two areas cover 55 % of the frame: the rest, and the black around it, stays.
    EXPECT_GT(compared, static_cast<long>(width) * height / 3);
  }
}

TEST(PresentTool, ALineItCannotUseGetsOneLineAndANonZeroExit) {
  const std::string folder = testrun::FreshFolder("bad");
  // The top left 4 x 3 pixels of the pattern; the row length passed is still the whole frame's
  // 320.
  ASSERT_TRUE(PNG_WritePixels(folder + "/tiny.png", Frame().data(), 4, 3, kModeWidth, nullptr));
  std::FILE* junk = std::fopen((folder + "/junk.pcx").c_str(), "wb");
  ASSERT_NE(junk, nullptr);
  std::fputs("not a picture", junk);
  std::fclose(junk);
  struct Case {
    std::string arguments;
    int exitCode;
    std::string says;
  };
  // Exit code 2 stands for a command line that is refused, 1 for a file that cannot be read or
  // written. In the last case the frame exists but the folder "no" is never made, so it is the
  // writing that fails.
  const Case cases[] = {
      {"", 2, "usage: ffx-present"},
      {"--output 0x768", 2, "'0x768' for '--output' is not a size"},
      {"--output 1366x768x", 2, "is not a size"},
      {"--output 1366x768 --scale wide", 2, "unknown scaling 'wide'"},
      {"--output 1366x768 --scale", 2, "needs a value"},
      {"--output 1366x768 --sharp", 2, "unknown option '--sharp'"},
      {"--output 1366x768 --mask", 2, "option '--mask' needs a value"},
      {"--output 1366x768 --frame " + folder + "/tiny.png", 2, "go together"},
      {"--output 1366x768 --moving 1,2,3", 2, "is not LEFT,TOP,RIGHT,BOTTOM"},
      {"--output 1366x768 --moving 1,2,3,4", 2, "--moving needs --mask"},
      {"--output 1366x768 --work-area 800x600", 2, "either --output or --work-area"},
      {"--output 1366x768 --frame " + folder + "/none.png --picture " + folder + "/out.png", 1,
       folder + "/none.png: "},
      {"--output 1366x768 --frame " + folder + "/junk.pcx --picture " + folder + "/out.png", 1,
       folder + "/junk.pcx: "},
      {"--output 1366x768 --frame " + folder + "/tiny.png --picture " + folder + "/no/out.png", 1,
       folder + "/no/out.png: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ToolRun run = RunTool(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.output, "");
    // Looks for a part of the message only, so the rest of its wording may change.
    EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
  }
}

}  // namespace
