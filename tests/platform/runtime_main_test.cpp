// The runtime start-up: main() hands WinMain the module handle, no previous instance, the
// command line after the program's name and SW_SHOWDEFAULT, and exits with its result; a
// line that cannot be used never reaches it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct ProbeRun {
  std::string output;
  int exitCode;
};

ProbeRun RunProbe(const std::string& arguments) {
  const std::string command = std::string("'") + FFX_RUNTIME_PROBE + "' " + arguments;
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
    const char* line;
    int exitCode;
  } cases[] = {
      {"", "", 0},
      {"--window", "--window", 1},
      {"--smooth --scale aspect --window", "--smooth --scale aspect --window", 4},
  };
  for (const auto& c : cases) {
    const ProbeRun run = RunProbe(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments;
    EXPECT_EQ(run.output,
              std::string("instance=module previous=null show=10 line=[") + c.line + "]\n")
        << c.arguments;
  }
  for (const char* unusable : {"7", "'with space'", "--bogus"}) {
    const ProbeRun run = RunProbe(std::string(unusable) + " 2>/dev/null");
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
      // The headless back end shows no screen to draw a saver on.
      {"one -root 5", "ffxdemo: '-root': this build shows no screen to be a screen saver on\n"},
  };
  for (const auto& c : cases) {
    const ProbeRun run = RunProbe(std::string(c.arguments) + " 2>&1");
    EXPECT_EQ(run.exitCode, 2) << c.arguments;
    EXPECT_EQ(run.output, c.line) << c.arguments;
  }
}

}  // namespace
