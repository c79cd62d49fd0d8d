// ffxdemo-record: its command line, its exit codes, and the frames it writes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "image/pcx.h"
#include "png/pngio.h"
#include "tests/app/run_helpers.h"

namespace {

namespace fs = std::filesystem;

struct ToolRun {
  int exitCode = -1;
  std::string errors;  // what it wrote on standard error
};

// Runs the tool (the one built, or `tool`) with `arguments` (already quoted for the shell).
ToolRun RunTool(const std::string& arguments, const std::string& tool = FFX_RECORD_TOOL) {
  const std::string errors = testrun::FreshFolder("stderr") + "/record-stderr.txt";
  const std::string command = tool + " " + arguments + " 2>" + errors + " >/dev/null";
  ToolRun run;
  const int status = std::system(command.c_str());
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (FILE* file = std::fopen(errors.c_str(), "r")) {
    char buffer[512];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) run.errors.append(buffer, got);
    std::fclose(file);
  }
  return run;
}

std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

std::vector<std::uint32_t> ReadFrame(const std::string& path) {
  std::vector<std::uint32_t> pixels;
  int width = 0, height = 0;
  std::string error;
  EXPECT_TRUE(PNG_ReadPixels(path, &pixels, &width, &height, &error)) << path << ": " << error;
  EXPECT_EQ(width, SCREEN_WIDTH);
  EXPECT_EQ(height, SCREEN_HEIGHT);
  return pixels;
}

// The composition of the pictures in `folder` in this process, to compare the tool's
// frames with.
std::vector<std::vector<std::uint32_t>> Composition(int frames,
                                                    const std::string& folder = testrun::Assets()) {
  const fs::path here = fs::current_path();
  fs::current_path(folder);
  EXPECT_EQ(FFX_Init(), 1);
  fs::current_path(here);
  return testrun::Composition(frames);
}

struct BadCommand {
  const char* name;
  const char* arguments;
  const char* said;  // part of the line on standard error
};

void PrintTo(const BadCommand& c, std::ostream* os) { *os << c.name; }

class RecordToolRefuses : public ::testing::TestWithParam<BadCommand> {};

TEST_P(RecordToolRefuses, WithOneLineAndExitCodeTwo) {
  const BadCommand& c = GetParam();
  const ToolRun run = RunTool(c.arguments);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.errors.find(c.said), std::string::npos) << run.errors;
  EXPECT_EQ(run.errors.rfind("ffxdemo-record: ", 0), 0u) << run.errors;
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, RecordToolRefuses,
    ::testing::Values(BadCommand{"Nothing", "", "--frames and --out are required"},
                      BadCommand{"NoOut", "--frames 3", "--frames and --out are required"},
                      BadCommand{"ZeroFrames", "--frames 0 --out x", "whole number"},
                      BadCommand{"NotANumber", "--frames 3x --out x", "whole number"},
                      BadCommand{"ZeroEvery", "--frames 3 --every 0 --out x", "whole number"},
                      BadCommand{"Unknown", "--frames 3 --out x --fast", "unknown argument"},
                      BadCommand{"MissingValue", "--out", "--out needs a value"},
                      BadCommand{"NoSuchPictures", "--frames 3 --out x --pictures /nonexistent",
                                 "cannot enter the pictures folder"}),
    [](const ::testing::TestParamInfo<BadCommand>& p) { return std::string(p.param.name); });

TEST(RecordTool, SavesEveryKthFrameAsPresented) {
  if (SCREEN_BPP != 32) GTEST_SKIP() << "compares with the composition";
  const std::string out = testrun::FreshFolder("every");
  const ToolRun run = RunTool("--frames 12 --every 4 --out " + out);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(FilesIn(out),
            (std::set<std::string>{"frame-000004.png", "frame-000008.png", "frame-000012.png"}));
  const auto expected = Composition(12);
  for (int n : {4, 8, 12}) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06d.png", n);
    EXPECT_EQ(testrun::FirstDifference(ReadFrame(out + name), expected[n - 1]), "") << name;
  }
}

TEST(RecordTool, ReadoutShowsOnlyInItsCorner) {
  if (SCREEN_BPP != 32) GTEST_SKIP() << "compares with the composition";
  const std::string out = testrun::FreshFolder("readout");
  const ToolRun run = RunTool("--frames 2 --readout --out " + out);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const auto expected = Composition(2);
  const auto frame = ReadFrame(out + "/frame-000001.png");
  EXPECT_EQ(testrun::FirstDifference(frame, expected[0], testrun::Box{0, 0, 100, 20}), "");
  EXPECT_NE(testrun::FirstDifference(frame, expected[0]), "");
}

TEST(RecordTool, StartupFailureGivesTheProgramsBoxAndCode) {
  const std::string empty = testrun::FreshFolder("no-pictures");
  const ToolRun run =
      RunTool("--frames 3 --out " + testrun::FreshFolder("unused") + " --pictures " + empty);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.errors.find("ERROR: FFX_Init"), std::string::npos) << run.errors;
}

// The tool as an installation has it: a copy in PREFIX/bin, away from the build tree.
std::string InstalledCopy(const std::string& prefix) {
  const fs::path bin = fs::path(prefix) / "bin";
  fs::create_directories(bin);
  const fs::path tool = bin / "ffxdemo-record";
  fs::copy_file(FFX_RECORD_TOOL, tool);
  return tool.string();
}

TEST(RecordToolInstalled, RunsOnThePicturesInstalledBesideIt) {
  if (SCREEN_BPP != 32) GTEST_SKIP() << "compares with the composition";
  const std::string prefix = testrun::FreshFolder("prefix");
  const std::string tool = InstalledCopy(prefix);
  // The installed pictures: ours, but for a background of one colour that no frame of the
  // project's own pictures shows all over.
  const fs::path pictures = (fs::path(prefix) / "bin" / FFX_PICTURES_FROM_BIN).lexically_normal();
  fs::create_directories(pictures);
  for (const char* name : {"pista1.pcx", "pista2.pcx", "pista3.pcx"}) {
    fs::copy_file(fs::path(testrun::Assets()) / name, pictures / name);
  }
  const std::vector<std::uint32_t> background(testrun::kPixels, 0x00336699);
  ASSERT_EQ(
      PCX_SaveRgb((pictures / "fondo.pcx").c_str(), background.data(), SCREEN_WIDTH, SCREEN_HEIGHT),
      1);

  const std::string out = testrun::FreshFolder("frames");
  const ToolRun run = RunTool("--frames 2 --out " + out, tool);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const auto frame = ReadFrame(out + "/frame-000002.png");
  EXPECT_EQ(testrun::FirstDifference(frame, Composition(2, pictures.string())[1]), "");
  EXPECT_EQ(frame[0], background[0]) << "the corner shows the installed background";
}

// Were the build tree its fallback, a tool installed without pictures would still run.
TEST(RecordToolInstalled, WithoutInstalledPicturesRefusesAndAsksForThem) {
  const std::string prefix = testrun::FreshFolder("bare");
  const ToolRun run =
      RunTool("--frames 1 --out " + testrun::FreshFolder("unused"), InstalledCopy(prefix));
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.errors.find("no installed pictures in " + prefix), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("--pictures DIR"), std::string::npos) << run.errors;
}

}  // namespace
