// The main function of every GoogleTest program of the project. Whatever folder it is started
// from, the program works in its own folder of the build tree (FFX_TEST_WORK_DIR), so that
// what its tests write stays there. What else it does depends on the state its tests touch:
// - FFX_TEST_STATE_LAYER: the headless back end and the layer are put back as they were at
//   process start before each test;
// - FFX_TEST_STATE_PROGRAM: the program's modules keep their state for the life of the
//   process, as the program itself does; started without a filter, the main runs each test
//   in a child process of its own. With a filter (as ctest and a debugger run it) the tests
//   run here.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#if defined(FFX_TEST_STATE_LAYER)
#include "platform/headless/controls.h"
#endif

namespace {

#if defined(FFX_TEST_STATE_LAYER)
class ResetLayerBeforeEachTest : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { headless::Reset(); }
};
#endif

#if defined(FFX_TEST_STATE_PROGRAM)
// Set in the environment of the child processes, so that they run their one test here.
constexpr const char* kChildVariable = "FFX_TEST_CHILD";

bool StartsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The full names of the tests a run without a filter would run, in the order it would run
// them (shuffled with gtest's seed when asked to).
std::vector<std::string> TestsToRun() {
  const bool alsoDisabled = GTEST_FLAG_GET(also_run_disabled_tests);
  const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
  std::vector<std::string> names;
  for (int i = 0; i < unit.total_test_suite_count(); ++i) {
    const ::testing::TestSuite& suite = *unit.GetTestSuite(i);
    for (int j = 0; j < suite.total_test_count(); ++j) {
      const ::testing::TestInfo& test = *suite.GetTestInfo(j);
      const bool disabled =
          StartsWith(suite.name(), "DISABLED_") || StartsWith(test.name(), "DISABLED_");
      if (!disabled || alsoDisabled) names.push_back(std::string(suite.name()) + "." + test.name());
    }
  }
  if (GTEST_FLAG_GET(shuffle)) {
    const int seed = GTEST_FLAG_GET(random_seed);
    std::shuffle(names.begin(), names.end(),
                 std::mt19937(static_cast<unsigned>(seed != 0 ? seed : std::random_device{}())));
  }
  return names;
}

// Runs this program again for one test, with the arguments it was given; its exit status.
int RunChild(const std::vector<char*>& argv, const std::string& test) {
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = fork();
  if (child < 0) {
    std::fprintf(stderr, "cannot start a process for %s: %s\n", test.c_str(), std::strerror(errno));
    return -1;
  }
  if (child == 0) {
    std::vector<char*> arguments;
    for (char* a : argv) {
      // Each child would write the same report file over the others'.
      if (!StartsWith(a, "--gtest_output")) arguments.push_back(a);
    }
    std::string filter = "--gtest_filter=" + test;
    arguments.push_back(filter.data());
    arguments.push_back(nullptr);
    setenv(kChildVariable, "1", 1);
    execv("/proc/self/exe", arguments.data());
    std::fprintf(stderr, "cannot run %s again: %s\n", argv.front(), std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

int RunEachTestInAChild(const std::vector<char*>& argv) {
  const std::vector<std::string> tests = TestsToRun();
  std::vector<std::string> failed;
  for (const std::string& test : tests) {
    const int status = RunChild(argv, test);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      failed.push_back(WIFSIGNALED(status)
                           ? test + " (ended by signal " + std::to_string(WTERMSIG(status)) + ")"
                           : test);
    }
  }
  std::printf("[==========] %zu tests, each in a process of its own: %zu passed, %zu failed\n",
              tests.size(), tests.size() - failed.size(), failed.size());
  for (const std::string& test : failed) std::printf("[  FAILED  ] %s\n", test.c_str());
  return failed.empty() ? 0 : 1;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  // gtest takes its own flags out of argv; the children are given them all again.
  const std::vector<char*> arguments(argv, argv + argc);
  ::testing::InitGoogleTest(&argc, argv);
  if (chdir(FFX_TEST_WORK_DIR) != 0) {
    std::fprintf(stderr, "cannot work in %s: %s\n", FFX_TEST_WORK_DIR, std::strerror(errno));
    return 1;
  }
#if defined(FFX_TEST_STATE_LAYER)
  ::testing::UnitTest::GetInstance()->listeners().Append(new ResetLayerBeforeEachTest);
#endif
#if defined(FFX_TEST_STATE_PROGRAM)
  const bool unfiltered = GTEST_FLAG_GET(filter) == "*";
  if (unfiltered && !GTEST_FLAG_GET(list_tests) && std::getenv(kChildVariable) == nullptr) {
    return RunEachTestInAChild(arguments);
  }
#endif
  return RUN_ALL_TESTS();
}
