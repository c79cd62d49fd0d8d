// ffxdemo-record: its command line, its exit codes, and the frames it writes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "effects/ffx_render_paths.h"
#include "image/pcx.h"
#include "png/pngio.h"
#include "tests/app/run_helpers.h"
#include "tests/tools/image_set.h"

namespace {

namespace fs = std::filesystem;

struct ToolRun {
  int exitCode = -1;
  std::string output;  // what it wrote on standard output
  std::string errors;  // what it wrote on standard error
};

std::string ReadText(const std::string& path) {
  std::string text;
  if (FILE* file = std::fopen(path.c_str(), "r")) {
    char buffer[512];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    std::fclose(file);
  }
  return text;
}

// Runs a shell command line, its standard output and error kept.
ToolRun RunCommand(const std::string& command) {
  const std::string streams = testrun::FreshFolder("streams");
  const std::string line = "(" + command + ") >" + streams + "/out.txt 2>" + streams + "/err.txt";
  ToolRun run;
  const int status = std::system(line.c_str());
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.output = ReadText(streams + "/out.txt");
  run.errors = ReadText(streams + "/err.txt");
  return run;
}

// Runs the tool (the one built, or `tool`) with `arguments` (already quoted for the shell).
ToolRun RunTool(const std::string& arguments, const std::string& tool = FFX_RECORD_TOOL) {
  return RunCommand(tool + " " + arguments);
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

using testimages::FreeImageSet;

// The composition of the pictures in `folder` in this process, to compare the tool's
// frames with.
std::vector<std::vector<std::uint32_t>> Composition(int frames,
                                                    const std::string& folder = testrun::Assets()) {
  const fs::path here = fs::current_path();
  fs::current_path(folder);
  FreeImageSet();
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

// The usage goes to standard output with exit code 0, whatever else the line holds, and
// nothing is run or made.
TEST(RecordTool, HelpPrintsTheUsageAndRunsNothing) {
  const std::string out = testrun::FreshFolder("help") + "/not-made";
  for (const std::string& arguments :
       std::vector<std::string>{"--help", "-h", "--frames 3 --out " + out + " --help"}) {
    SCOPED_TRACE(arguments);
    const ToolRun run = RunTool(arguments);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output.rfind("usage: ffxdemo-record --frames N --out DIR", 0), 0u) << run.output;
    for (const char* option : {"--every K", "--readout", "--pictures DIR", "--help"}) {
      EXPECT_NE(run.output.find("\n  " + std::string(option)), std::string::npos) << option;
    }
    EXPECT_EQ(run.errors, "");
    EXPECT_FALSE(fs::exists(out));
  }
}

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

// The pictures installed beside a copy: ours, but for a background of one colour that no
// frame of the project's own pictures shows all over. Returns their folder.
fs::path InstallPictures(const std::string& prefix, std::uint32_t background) {
  const fs::path pictures = (fs::path(prefix) / "bin" / FFX_PICTURES_FROM_BIN).lexically_normal();
  fs::create_directories(pictures);
  for (const char* name : {"pista1.pcx", "pista2.pcx", "pista3.pcx"}) {
    fs::copy_file(fs::path(testrun::Assets()) / name, pictures / name);
  }
  const std::vector<std::uint32_t> plain(testrun::kPixels, background);
  EXPECT_EQ(
      PCX_SaveRgb((pictures / "fondo.pcx").c_str(), plain.data(), SCREEN_WIDTH, SCREEN_HEIGHT), 1);
  return pictures;
}

constexpr std::uint32_t kInstalledBackground = 0x00336699;

TEST(RecordToolInstalled, RunsOnThePicturesInstalledBesideIt) {
  if (SCREEN_BPP != 32) GTEST_SKIP() << "compares with the composition";
  const std::string prefix = testrun::FreshFolder("prefix");
  const std::string tool = InstalledCopy(prefix);
  const fs::path pictures = InstallPictures(prefix, kInstalledBackground);

  const std::string out = testrun::FreshFolder("frames");
  const ToolRun run = RunTool("--frames 2 --out " + out, tool);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const auto frame = ReadFrame(out + "/frame-000002.png");
  EXPECT_EQ(testrun::FirstDifference(frame, Composition(2, pictures.string())[1]), "");
  EXPECT_EQ(frame[0], kInstalledBackground) << "the corner shows the installed background";
}

// Where /proc is not mounted (a chroot, some containers) the tool is found as the shell
// found it: by the path it was started by, or by its name on PATH, where only a file of the
// tool counts: a folder, a file that cannot run or another program of its name is passed by.
struct StartWithoutProc {
  const char* name;
  // The shell's command: TOOL and BIN stand for the copy and its folder, DECOY for a folder
  // holding folder/, plain/ and script/, each with a "ffxdemo-record" that is not the tool.
  const char* start;
  int exitCode;
  const char* said;  // part of standard error, "" for nothing at all
};

void PrintTo(const StartWithoutProc& c, std::ostream* os) { *os << c.name; }

class RecordToolWithoutProc : public ::testing::TestWithParam<StartWithoutProc> {};

std::string Replaced(std::string text, const std::string& word, const std::string& by) {
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at)) {
    text.replace(at, word.size(), by);
    at += by.size();
  }
  return text;
}

TEST_P(RecordToolWithoutProc, FindsItsInstalledPictures) {
  const StartWithoutProc& c = GetParam();
  // A mount namespace of its own, with an empty folder over /proc.
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' runtime needs /proc: it reads its options and threads there";
#endif
  const std::string hide = "unshare --user --map-root-user --mount --fork";
  if (RunCommand(hide + " sh -c 'mount -t tmpfs none /proc && test ! -e /proc/self'").exitCode !=
      0) {
    GTEST_SKIP() << "this machine lets no test make a mount namespace of its own (unshare)";
  }
  const std::string prefix = testrun::FreshFolder("prefix");
  const std::string tool = InstalledCopy(prefix);
  InstallPictures(prefix, kInstalledBackground);
  const std::string out = testrun::FreshFolder("frames");
  const std::string decoys = testrun::FreshFolder("decoys");
  fs::create_directories(decoys + "/folder/ffxdemo-record");
  fs::create_directories(decoys + "/plain");
  fs::create_directories(decoys + "/script");
  // The tool itself, but without the right to run.
  fs::copy_file(FFX_RECORD_TOOL, decoys + "/plain/ffxdemo-record");
  fs::permissions(decoys + "/plain/ffxdemo-record", fs::perms::owner_read | fs::perms::owner_write);
  const std::string script = decoys + "/script/ffxdemo-record";
  ASSERT_EQ(
      RunCommand("printf '#!/bin/sh\\nexit 9\\n' >" + script + " && chmod +x " + script).exitCode,
      0);
  const std::string start =
      Replaced(Replaced(Replaced(c.start, "TOOL", tool), "BIN", prefix + "/bin"), "DECOY", decoys);
  const ToolRun run = RunCommand(hide + " bash -c 'mount -t tmpfs none /proc && cd / && " + start +
                                 " --frames 1 --out " + out + "'");
  EXPECT_EQ(run.exitCode, c.exitCode) << run.errors;
  if (c.said[0] == '\0') {
    EXPECT_EQ(run.errors.find("ffxdemo-record:"), std::string::npos) << run.errors;
    ASSERT_TRUE(fs::exists(out + "/frame-000001.png"));
    // The indexed build shows its ramp, not the pictures it has loaded.
    if (SCREEN_BPP == 32) {
      EXPECT_EQ(ReadFrame(out + "/frame-000001.png")[0], kInstalledBackground);
    }
  } else {
    EXPECT_NE(run.errors.find(Replaced(c.said, "DECOY", decoys)), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << run.errors;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Starts, RecordToolWithoutProc,
    ::testing::Values(
        StartWithoutProc{"ByItsPath", "TOOL", 0, ""},
        StartWithoutProc{"ByARelativePath", "cd BIN/.. && bin/ffxdemo-record", 0, ""},
        StartWithoutProc{"ByItsNameOnPath", "PATH=/nonexistent:BIN ffxdemo-record", 0, ""},
        StartWithoutProc{"ByANameNotOnPath", "PATH=/nonexistent exec -a ffxdemo-record TOOL", 2,
                         "ffxdemo-record: cannot tell where the tool is (no /proc/self/exe, and no "
                         "\"ffxdemo-record\" on PATH): give --pictures DIR"},
        // The shell passes the folder by; the tool must too.
        StartWithoutProc{"PastAFolderOfItsName", "PATH=DECOY/folder:BIN ffxdemo-record", 0, ""},
        StartWithoutProc{"PastOtherFilesOfItsName",
                         "PATH=DECOY/plain:DECOY/script:BIN exec -a ffxdemo-record TOOL", 0, ""},
        StartWithoutProc{"OnlyOtherFilesOfItsNameOnPath",
                         "PATH=DECOY/folder:/nonexistent:DECOY/plain:DECOY/script exec -a "
                         "ffxdemo-record TOOL",
                         2,
                         "ffxdemo-record: cannot tell where the tool is (no /proc/self/exe, and no "
                         "\"ffxdemo-record\" of this tool on PATH: DECOY/folder/ffxdemo-record is "
                         "a folder, DECOY/plain/ffxdemo-record is not executable, "
                         "DECOY/script/ffxdemo-record is another program): give --pictures DIR"},
        StartWithoutProc{"ByAPathToAnotherProgram", "exec -a DECOY/script/ffxdemo-record TOOL", 2,
                         "ffxdemo-record: cannot tell where the tool is (no /proc/self/exe, and "
                         "DECOY/script/ffxdemo-record is another program): give --pictures DIR"}),
    [](const ::testing::TestParamInfo<StartWithoutProc>& p) { return std::string(p.param.name); });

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
