// The runtime start-up: main() hands WinMain the module handle, no previous instance, an
// empty command line whatever the platform's options and SW_SHOWDEFAULT, and exits with its
// result; a line that cannot be used never reaches it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct ProbeRun {
  std::string output;
  int exitCode;
};

ProbeRun RunProbe(const std::string& arguments, int result) {
  const std::string command =
      "FFX_PROBE_RESULT=" + std::to_string(result) + " '" + FFX_RUNTIME_PROBE + "' " + arguments;
  FILE* pipe = popen(command.c_str(), "r");
  ProbeRun run{"", -1};
  if (pipe == nullptr) return run;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) run.output += buffer;
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(RuntimeMainTest, WinMainGetsTheStartUpValuesAndItsResultIsTheExitCode) {
  const struct {
    const char* arguments;
    int exitCode;
  } cases[] = {
      {"", 0},
      {"--window", 7},
      {"--scale aspect --smooth --fullscreen", 3},
  };
  for (const auto& c : cases) {
    const ProbeRun run = RunProbe(c.arguments, c.exitCode);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments;
    EXPECT_EQ(run.output, "instance=module previous=null show=10 line=[]\n") << c.arguments;
  }
  for (const char* unusable : {"7", "'with space'", "--bogus"}) {
    const ProbeRun run = RunProbe(std::string(unusable) + " 2>/dev/null", 0);
    EXPECT_EQ(run.exitCode, 2) << unusable;
    EXPECT_EQ(run.output, "") << unusable;
  }
}

// A screen saver's arguments are the platform's, claimed before the program's command line:
// where they cannot be used, one line says why and WinMain never runs.
TEST(RuntimeMainTest, ScreenSaverArgumentsThatCannotBeUsedEndTheStartBeforeWinMain) {
  const struct {
    const char* arguments;
    const char* line;
  } cases[] = {
      {"-window-id",
       "ffxdemo: '-window-id' needs the number of the window to draw into (decimal, "
       "or hexadecimal after 0x)\n"},
      // The headless back end shows no screen to draw a saver on, wherever among the
      // program's options the framework's argument stands.
      {"--smooth -root --scale aspect",
       "ffxdemo: '-root': this build shows no screen to be a screen saver on\n"},
      // What the framework's arguments leave must still be options only.
      {"one -root 5",
       "ffxdemo: unexpected argument 'one': the demo takes options only\n"
       "Try 'ffxdemo --help'.\n"},
  };
  for (const auto& c : cases) {
    const ProbeRun run = RunProbe(std::string(c.arguments) + " 2>&1", 0);
    EXPECT_EQ(run.exitCode, 2) << c.arguments;
    EXPECT_EQ(run.output, c.line) << c.arguments;
  }
}

}  // namespace
