// The main function of every GoogleTest program of the project. Whatever folder it is started
// from, the program works in its own folder of the build tree (FFX_TEST_WORK_DIR), so that
// what its tests write stays there. What else it does depends on the state its tests touch:
// - FFX_TEST_STATE_LAYER: the headless back end and the layer are put back as they were at
//   process start before each test;
// - FFX_TEST_STATE_PROGRAM: the program's modules keep their state for the life of the
//   process, as the program itself does; where more than one test is selected, the main
//   runs each in a child process of its own and writes the report asked for with
//   --gtest_output from theirs. One test alone (as ctest and a debugger run it) runs here.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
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

// Whether `name` matches one pattern of a filter: '*' any run of characters, '?' any one.
bool Matches(const char* pattern, const char* end, const char* name) {
  if (pattern == end) return *name == '\0';
  if (*pattern == '*') {
    return Matches(pattern + 1, end, name) || (*name != '\0' && Matches(pattern, end, name + 1));
  }
  return *name != '\0' && (*pattern == '?' || *pattern == *name) &&
         Matches(pattern + 1, end, name + 1);
}

// Whether `name` matches any of the ':'-separated patterns.
bool MatchesAny(const std::string& patterns, const std::string& name) {
  std::size_t start = 0;
  while (true) {
    const std::size_t colon = patterns.find(':', start);
    const std::size_t stop = colon == std::string::npos ? patterns.size() : colon;
    if (Matches(patterns.data() + start, patterns.data() + stop, name.c_str())) return true;
    if (colon == std::string::npos) return false;
    start = colon + 1;
  }
}

// gtest's filter: patterns to run, then after a '-' patterns to leave out.
bool Selected(const std::string& filter, const std::string& name) {
  const std::size_t dash = filter.find('-');
  std::string positive = filter.substr(0, dash);
  if (positive.empty()) positive = "*";
  return MatchesAny(positive, name) &&
         (dash == std::string::npos || !MatchesAny(filter.substr(dash + 1), name));
}

// The full names of the tests the filter selects, in the order gtest would run them
// (shuffled with its seed when asked to).
std::vector<std::string> TestsToRun() {
  const bool alsoDisabled = GTEST_FLAG_GET(also_run_disabled_tests);
  const std::string filter = GTEST_FLAG_GET(filter);
  const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
  std::vector<std::string> names;
  for (int i = 0; i < unit.total_test_suite_count(); ++i) {
    const ::testing::TestSuite& suite = *unit.GetTestSuite(i);
    for (int j = 0; j < suite.total_test_count(); ++j) {
      const ::testing::TestInfo& test = *suite.GetTestInfo(j);
      const bool disabled =
          StartsWith(suite.name(), "DISABLED_") || StartsWith(test.name(), "DISABLED_");
      const std::string name = std::string(suite.name()) + "." + test.name();
      if ((!disabled || alsoDisabled) && Selected(filter, name)) names.push_back(name);
    }
  }
  if (GTEST_FLAG_GET(shuffle)) {
    const int seed = GTEST_FLAG_GET(random_seed);
    std::shuffle(names.begin(), names.end(),
                 std::mt19937(static_cast<unsigned>(seed != 0 ? seed : std::random_device{}())));
  }
  return names;
}

// The report asked for with --gtest_output: "xml" or "json", and the file it goes to.
struct Report {
  std::string format;  // empty: none asked for
  std::string path;
};

Report ReportAskedFor(const std::string& startFolder, const char* program) {
  const std::string output = GTEST_FLAG_GET(output);
  if (output.empty()) return {};
  const std::size_t colon = output.find(':');
  Report report{output.substr(0, colon),
                colon == std::string::npos ? "" : output.substr(colon + 1)};
  if (report.path.empty()) report.path = "test_detail." + report.format;
  if (report.path.back() == '/') {
    const char* slash = std::strrchr(program, '/');
    report.path += std::string(slash != nullptr ? slash + 1 : program) + "." + report.format;
  }
  // gtest takes a relative path from the folder the program was started in.
  if (report.path.front() != '/') report.path = startFolder + "/" + report.path;
  return report;
}

// What one child ran: its test, its exit status, its own report's file (if one was asked for).
struct ChildRun {
  std::string test;
  int status;
  double seconds;
  std::string reportPath;
};

bool Passed(const ChildRun& run) { return WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0; }

std::string ReadWhole(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return {};
  std::string text;
  char block[4096];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, got);
  std::fclose(file);
  return text;
}

// The child's suites as its report gives them, or, where it ended before writing one, a
// suite that says so.
std::string SuitesOf(const ChildRun& run, bool xml) {
  const std::string text = ReadWhole(run.reportPath);
  if (xml) {
    const std::size_t start = text.find("<testsuite ");
    const std::size_t end = text.rfind("</testsuite>");
    if (start != std::string::npos && end != std::string::npos && end > start) {
      return text.substr(start, end + std::strlen("</testsuite>") - start);
    }
  } else {
    const std::size_t list = text.find("\"testsuites\"");
    const std::size_t start = list == std::string::npos ? list : text.find('[', list);
    const std::size_t end = text.rfind(']');
    if (start != std::string::npos && end != std::string::npos && end > start) {
      return text.substr(start + 1, end - start - 1);
    }
  }
  const std::size_t dot = run.test.find('.');
  const std::string suite = run.test.substr(0, dot);
  const std::string name = run.test.substr(dot + 1);
  const std::string why =
      WIFSIGNALED(run.status)
          ? "ended by signal " + std::to_string(WTERMSIG(run.status))
          : "ended with " + std::to_string(WEXITSTATUS(run.status)) + " before writing its report";
  if (xml) {
    return "<testsuite name=\"" + suite + "\" tests=\"1\" failures=\"1\" errors=\"0\">\n" +
           "<testcase name=\"" + name + "\" classname=\"" + suite + "\">\n<failure message=\"" +
           why + "\"/>\n</testcase>\n</testsuite>";
  }
  return "{\"name\": \"" + suite +
         "\", \"tests\": 1, \"failures\": 1, \"testsuite\": [{\"name\": \"" + name +
         "\", \"classname\": \"" + suite + "\", \"failures\": [{\"failure\": \"" + why + "\"}]}]}";
}

// The parent's report: every child's suites under one root with the sums.
bool WriteReport(const Report& report, const std::vector<ChildRun>& runs) {
  const bool xml = report.format == "xml";
  std::size_t failed = 0;
  double seconds = 0;
  for (const ChildRun& run : runs) {
    failed += Passed(run) ? 0 : 1;
    seconds += run.seconds;
  }
  char sums[160];
  std::snprintf(sums, sizeof sums,
                xml ? "tests=\"%zu\" failures=\"%zu\" disabled=\"0\" errors=\"0\" time=\"%.3f\""
                    : "\"tests\": %zu, \"failures\": %zu, \"disabled\": 0, \"errors\": 0, "
                      "\"time\": \"%.3fs\"",
                runs.size(), failed, seconds);
  std::string text =
      xml ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites " + std::string(sums) +
                " name=\"AllTests\">\n"
          : "{\n" + std::string(sums) + ", \"name\": \"AllTests\", \"testsuites\": [\n";
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (!xml && i > 0) text += ",\n";
    text += SuitesOf(runs[i], xml) + "\n";
    if (!runs[i].reportPath.empty()) std::remove(runs[i].reportPath.c_str());
  }
  text += xml ? "</testsuites>\n" : "]\n}\n";
  std::FILE* file = std::fopen(report.path.c_str(), "wb");
  bool written = file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (file != nullptr && std::fclose(file) != 0) written = false;
  if (!written) {
    std::fprintf(stderr, "cannot write the report %s: %s\n", report.path.c_str(),
                 std::strerror(errno));
  }
  return written;
}

// Runs this program again for one test, with the arguments it was given (its report, if
// any, to a file of its own); its exit status.
int RunChild(const std::vector<char*>& argv, const std::string& test,
             const std::string& reportArgument) {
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
      if (!StartsWith(a, "--gtest_output")) arguments.push_back(a);
    }
    std::string output = reportArgument;
    if (!output.empty()) arguments.push_back(output.data());
    std::string filter = "--gtest_filter=" + test;
    arguments.push_back(filter.data());
    arguments.push_back(nullptr);
    setenv(kChildVariable, "1", 1);
    unsetenv("GTEST_OUTPUT");
    execv("/proc/self/exe", arguments.data());
    std::fprintf(stderr, "cannot run %s again: %s\n", argv.front(), std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

double Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

int RunEachTestInAChild(const std::vector<char*>& argv, const std::vector<std::string>& tests,
                        const Report& report) {
  std::vector<ChildRun> runs;
  for (std::size_t i = 0; i < tests.size(); ++i) {
    ChildRun run{tests[i], 0, 0, ""};
    std::string reportArgument;
    if (!report.format.empty()) {
      run.reportPath = report.path + ".child" + std::to_string(i);
      reportArgument = "--gtest_output=" + report.format + ":" + run.reportPath;
    }
    const double start = Now();
    run.status = RunChild(argv, run.test, reportArgument);
    run.seconds = Now() - start;
    runs.push_back(run);
  }
  std::vector<std::string> failed;
  for (const ChildRun& run : runs) {
    if (Passed(run)) continue;
    failed.push_back(WIFSIGNALED(run.status) ? run.test + " (ended by signal " +
                                                   std::to_string(WTERMSIG(run.status)) + ")"
                                             : run.test);
  }
  std::printf("[==========] %zu tests, each in a process of its own: %zu passed, %zu failed\n",
              tests.size(), tests.size() - failed.size(), failed.size());
  for (const std::string& test : failed) std::printf("[  FAILED  ] %s\n", test.c_str());
  const bool reported = report.format.empty() || WriteReport(report, runs);
  return failed.empty() && reported ? 0 : 1;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  // gtest takes its own flags out of argv; the children are given them all again.
  const std::vector<char*> arguments(argv, argv + argc);
  ::testing::InitGoogleTest(&argc, argv);
#if defined(FFX_TEST_STATE_PROGRAM)
  char here[4096];
  const std::string startFolder = getcwd(here, sizeof here) != nullptr ? here : ".";
#endif
  if (chdir(FFX_TEST_WORK_DIR) != 0) {
    std::fprintf(stderr, "cannot work in %s: %s\n", FFX_TEST_WORK_DIR, std::strerror(errno));
    return 1;
  }
#if defined(FFX_TEST_STATE_LAYER)
  ::testing::UnitTest::GetInstance()->listeners().Append(new ResetLayerBeforeEachTest);
#endif
#if defined(FFX_TEST_STATE_PROGRAM)
  if (!GTEST_FLAG_GET(list_tests) && std::getenv(kChildVariable) == nullptr) {
    const std::vector<std::string> tests = TestsToRun();
    if (tests.size() > 1) {
      return RunEachTestInAChild(arguments, tests, ReportAskedFor(startFolder, argv[0]));
    }
  }
#endif
  return RUN_ALL_TESTS();
}
