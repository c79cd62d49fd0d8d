// The demo's start on the SDL back end before any window: its options (help, the version,
// a line that cannot be used) and the reason it gives where there is no display, each line
// where it belongs and before the "WIN_Init" box's, with its exit code. No screen is needed:
// each case runs the demo in an environment of its own without one.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ffx_version.h"
#include "platform/kit/options.h"

namespace {

namespace fs = std::filesystem;

constexpr char kAdvice[] = "start it in a desktop session, or record frames with ffxdemo-record";

struct DemoRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// Runs the demo with `arguments` in a clean environment plus `variables` (NAME=value
// words), with an empty runtime folder of its own and no display.
DemoRun RunDemo(const std::string& variables, const std::string& arguments) {
  // A folder a test, as ctest runs the tests side by side.
  const fs::path work = fs::path(FFX_TEST_WORK_DIR) / "start_test" /
                        ::testing::UnitTest::GetInstance()->current_test_info()->name();
  // Shared by the tests, and short: a socket's path in it must fit in 108 bytes.
  const fs::path runtime = fs::path(FFX_TEST_WORK_DIR) / "xdg";
  fs::create_directories(runtime);
  fs::create_directories(work);
  fs::permissions(runtime, fs::perms::owner_all);
  const std::string command =
      "cd '" + work.string() + "' && env -i PATH=/usr/bin:/bin HOME='" + work.string() +
      "' XDG_RUNTIME_DIR='" + runtime.string() +
      "' LSAN_OPTIONS=print_suppressions=0:suppressions='" FFX_LSAN_SUPPRESSIONS "' " + variables +
      " '" FFX_DEMO "' " + arguments + " >out.txt 2>err.txt";
  const int status = std::system(command.c_str());
  DemoRun run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadAll(work / "out.txt");
  run.err = ReadAll(work / "err.txt");
  return run;
}

TEST(Start, OptionsAnswerBeforeAnyWindow) {
  const std::string usage = plat::UsageText(plat::UsagePlatform::kLinux);
  const std::string hint = plat::HelpHint() + "\n";
  const struct {
    const char* arguments;
    int exitCode;
    std::string out;
    std::string err;
  } cases[] = {
      {"--help", 0, usage, ""},
      {"-h", 0, usage, ""},
      {"--window --help", 0, usage, ""},
      {"--version", 0, "ffxdemo " FFX_VERSION "\n", ""},
      {"--scale", 2, "",
       "ffxdemo: option '--scale' needs a value: integer, aspect or stretch\n" + hint},
      {"--scale foo", 2, "",
       "ffxdemo: unknown scaling 'foo' for '--scale': it is one of integer, aspect or stretch\n" +
           hint},
      {"--window=1", 2, "",
       "ffxdemo: option '--window' takes no value, but was given '--window=1'\n" + hint},
      {"--bogus", 2, "", "ffxdemo: unknown option '--bogus'\n" + hint},
      {"--bogus --help", 2, "", "ffxdemo: unknown option '--bogus'\n" + hint},
      {"foo", 2, "", "ffxdemo: unexpected argument 'foo': the demo takes options only\n" + hint},
      {"--window /?", 2, "",
       "ffxdemo: unexpected argument '/?': the demo takes options only\n" + hint},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const DemoRun run = RunDemo("", c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
  }
}

// Whatever bytes an argument holds, the two lines on standard error stay two short lines
// that cannot act on the terminal. The arguments are made by the shell that starts the demo.
TEST(Start, AnArgumentIsEchoedSafely) {
  const char* const cases[] = {
      "\"--x$(printf '\\033[2J\\033]0;title\\007')\"",
      "\"$(printf 'two\\nlines')\"",
      "--scale \"$(printf 'aspect\\r\\033[1A')\"",
      // The longest single argument Linux passes: 128 KiB with its terminating zero.
      "\"$(head -c 131071 /dev/zero | tr '\\0' x)\"",
      "\"--$(head -c 131069 /dev/zero | tr '\\0' '\\033')\"",
  };
  for (const char* arguments : cases) {
    SCOPED_TRACE(arguments);
    const DemoRun run = RunDemo("", arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_LT(run.err.size(), 1000u);
    const std::size_t firstEnd = run.err.find('\n');
    ASSERT_NE(firstEnd, std::string::npos) << run.err;
    EXPECT_EQ(run.err.substr(firstEnd + 1), plat::HelpHint() + "\n");
    EXPECT_EQ(run.err.rfind("ffxdemo: ", 0), 0u) << run.err;
    const std::string line = run.err.substr(0, firstEnd);
    EXPECT_TRUE(std::none_of(line.begin(), line.end(), [](char byte) {
      return static_cast<unsigned char>(byte) < 0x20 || byte == '\x7f';
    })) << testing::PrintToString(line);
  }
}

// Without a display the first line says why, in words, before the program's box does.
TEST(Start, NoDisplayIsSaidBeforeTheWinInitBox) {
  const struct {
    const char* variables;
    const char* arguments;
    std::string why;
  } cases[] = {
      {"", "", "DISPLAY and WAYLAND_DISPLAY are unset"},
      {"", "--window --scale stretch", "DISPLAY and WAYLAND_DISPLAY are unset"},
      {"DISPLAY=:4242", "", "no X server runs at DISPLAY \":4242\", and WAYLAND_DISPLAY is unset"},
      {"WAYLAND_DISPLAY=nowhere-7", "",
       "DISPLAY is unset, and no Wayland compositor runs at WAYLAND_DISPLAY \"nowhere-7\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.variables) + " " + c.arguments);
    const DemoRun run = RunDemo(c.variables, c.arguments);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "no display: " + c.why + "; " + kAdvice + "\nERROR: WIN_Init\n");
  }
}

}  // namespace
