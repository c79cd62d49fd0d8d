// The runtime start-up: main() hands WinMain the module handle, no previous instance, an
// empty command line whatever the arguments (the platform's options, and words the
// program would never read) and SW_SHOWDEFAULT, and exits with its result.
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
      {"one two 'with space'", 4},
  };
  for (const auto& c : cases) {
    const ProbeRun run = RunProbe(c.arguments, c.exitCode);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments;
    EXPECT_EQ(run.output, "instance=module previous=null show=10 line=[]\n") << c.arguments;
  }
}

}  // namespace
