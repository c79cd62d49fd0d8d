// F12's pictures as the saver writes them: the two files and what is in them, the names
// where they are taken, the one line either way, a folder that cannot be made, a disk that
// fills up, a config file that is no file, the memory a save of the largest output takes,
// the worker that never holds up its caller, and the bound on a save at the end.
#include "platform/sdl2/shot.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/kit/scale.h"
#include "png/pngio.h"

namespace {

namespace fs = std::filesystem;

// A frame whose every pixel differs from its neighbours, so that a pixel taken from the
// wrong place shows.
plat::ShotRequest Request(int outputWidth, int outputHeight, plat::Presentation presentation) {
  plat::ShotRequest request;
  request.width = 32;
  request.height = 24;
  request.frame.resize(32 * 24);
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 32; ++x) {
      request.frame[static_cast<std::size_t>(y) * 32 + x] =
          static_cast<std::uint32_t>(x * 7) << 16 | static_cast<std::uint32_t>(y * 10) << 8 |
          static_cast<std::uint32_t>((x + y) * 3);
    }
  }
  request.outputWidth = outputWidth;
  request.outputHeight = outputHeight;
  request.presentation = presentation;
  request.when.tm_year = 2024 - 1900;
  request.when.tm_mon = 2;
  request.when.tm_mday = 7;
  request.when.tm_hour = 9;
  request.when.tm_min = 5;
  request.when.tm_sec = 2;
  return request;
}

std::vector<std::uint32_t> Read(const fs::path& path, int& width, int& height) {
  std::vector<std::uint32_t> pixels;
  std::string error;
  EXPECT_TRUE(PNG_ReadPixels(path.string(), &pixels, &width, &height, &error)) << error;
  return pixels;
}

// The files of one folder, by name.
std::vector<std::string> Files(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class ShotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::path(FFX_TEST_WORK_DIR) / "shot_test" /
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(folder);
    fs::create_directories(folder);
  }

  fs::path folder;
};

constexpr char kFrameName[] = "ffxdemo-20240307-090502.png";
constexpr char kShownName[] = "ffxdemo-20240307-090502-shown.png";

TEST_F(ShotTest, WritesTheFrameAndThePictureAsShownAndNamesThem) {
  using plat::Sampling;
  using plat::ScaleMode;
  const struct {
    const char* what;
    int width, height;
    plat::Presentation presentation;
  } cases[] = {
      {"whole-number", 100, 80, {ScaleMode::kInteger, Sampling::kSharp}},
      {"aspect-smooth", 90, 40, {ScaleMode::kAspect, Sampling::kSmooth}},
      {"stretch", 50, 51, {ScaleMode::kStretch, Sampling::kSharp}},
      {"smaller-smooth", 20, 10, {ScaleMode::kInteger, Sampling::kSmooth}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const plat::ShotRequest request = Request(c.width, c.height, c.presentation);
    // A folder that is missing, and the one above it, is made.
    const fs::path where = folder / c.what / "Pictures";
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const plat::ShotOutcome outcome = plat::SaveShot(request, where.string());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(outcome.problem, plat::ShotProblem::kNone);
    EXPECT_EQ(Files(where), (std::vector<std::string>{kShownName, kFrameName}));
    EXPECT_EQ(out, "ffxdemo: saved the picture as " + (where / kFrameName).string() + " and " +
                       (where / kShownName).string() + "\n");

    int width = 0;
    int height = 0;
    EXPECT_EQ(Read(where / kFrameName, width, height), request.frame);
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 24);

    std::vector<std::uint32_t> want(static_cast<std::size_t>(c.width) * c.height);
    plat::ScaleScratch scratch;
    ASSERT_TRUE(plat::ScaleToOutput(
        {reinterpret_cast<const std::uint8_t*>(request.frame.data()), 32, 24, 32 * 4},
        {reinterpret_cast<std::uint8_t*>(want.data()), c.width, c.height, c.width * 4},
        c.presentation, scratch));
    EXPECT_EQ(Read(where / kShownName, width, height), want);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
  }
}

// Either file of a pair takes the pair's name: the next counter is used, and the file that
// was there is left as it was.
TEST_F(ShotTest, ATakenNameGoesToTheNextCounterAndOverwritesNothing) {
  std::ofstream(folder / kShownName) << "someone's";
  const plat::ShotRequest request = Request(64, 48, {});
  testing::internal::CaptureStdout();
  ASSERT_EQ(plat::SaveShot(request, folder.string()).problem, plat::ShotProblem::kNone);
  ASSERT_EQ(plat::SaveShot(request, folder.string()).problem, plat::ShotProblem::kNone);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("ffxdemo-20240307-090502-2-shown.png\n"), std::string::npos) << out;
  EXPECT_NE(out.find("ffxdemo-20240307-090502-3-shown.png\n"), std::string::npos) << out;
  EXPECT_EQ(Files(folder), (std::vector<std::string>{
                               "ffxdemo-20240307-090502-2-shown.png",
                               "ffxdemo-20240307-090502-2.png",
                               "ffxdemo-20240307-090502-3-shown.png",
                               "ffxdemo-20240307-090502-3.png",
                               kShownName,
                           }));
  std::ifstream kept(folder / kShownName);
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "someone's");
}

TEST_F(ShotTest, AFolderThatCannotBeMadeIsOneLineAndNoFile) {
  std::ofstream(folder / "a-file") << "not a folder";
  const fs::path where = folder / "a-file" / "Pictures";
  const plat::ShotRequest request = Request(64, 48, {});
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(plat::SaveShot(request, where.string()).problem, plat::ShotProblem::kFolderNotMade);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(errors, "ffxdemo: the picture was not saved: cannot make the folder " + where.string() +
                        ": Not a directory\n");
  EXPECT_EQ(Files(folder), std::vector<std::string>{"a-file"});

  // A folder the user may not write in (root may write anywhere).
  if (geteuid() != 0) {
    const fs::path locked = folder / "locked";
    fs::create_directory(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    testing::internal::CaptureStderr();
    EXPECT_EQ(plat::SaveShot(request, locked.string()).problem, plat::ShotProblem::kNotWritten);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ffxdemo: the picture was not saved: cannot write " +
                  (locked / (std::string(".") + kFrameName + ".part")).string() +
                  ": Permission denied\n");
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_TRUE(Files(locked).empty());
  }
}

// A disk that fills up, as a limit on the size of files gives it: at the first file, or
// between the two; neither file is left behind.
TEST_F(ShotTest, AFullDiskIsOneLineAndLeavesNeitherFile) {
  const plat::ShotRequest request =
      Request(640, 480, {plat::ScaleMode::kStretch, plat::Sampling::kSmooth});
  // The frame's file, written whole first, to set the second limit past it.
  testing::internal::CaptureStdout();
  ASSERT_EQ(plat::SaveShot(request, (folder / "whole").string()).problem, plat::ShotProblem::kNone);
  testing::internal::GetCapturedStdout();
  const std::uintmax_t frameBytes = fs::file_size(folder / "whole" / kFrameName);
  fs::remove_all(folder / "whole");
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  for (const rlim_t limit : {rlim_t{16}, static_cast<rlim_t>(frameBytes + 16)}) {
    SCOPED_TRACE(limit);
    rlimit small = before;
    small.rlim_cur = limit;
    // Standard error into a pipe, which the limit does not cut short as it would a file.
    int errorPipe[2];
    ASSERT_EQ(pipe(errorPipe), 0);
    const int savedError = dup(STDERR_FILENO);
    dup2(errorPipe[1], STDERR_FILENO);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = plat::SaveShot(request, folder.string()).problem == plat::ShotProblem::kNone;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);
    dup2(savedError, STDERR_FILENO);
    close(savedError);
    close(errorPipe[1]);
    std::string errors;
    char buffer[256];
    for (ssize_t got; (got = read(errorPipe[0], buffer, sizeof buffer)) > 0;) {
      errors.append(buffer, static_cast<std::size_t>(got));
    }
    close(errorPipe[0]);
    EXPECT_FALSE(saved);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find(": the disk is full: cannot write " + folder.string() + "/."),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("File too large"), std::string::npos) << errors;
    EXPECT_TRUE(Files(folder).empty());
  }
  std::signal(SIGXFSZ, previous);
}

// The worker: held in its first save, it takes four more requests without holding up the
// caller, turns the next down in one line, and saves them all once let go, before the
// saver is done.
std::mutex gateMutex;
std::condition_variable gateChanged;
bool workerWaits = false;  // the worker has reached the hook
bool gateOpen = false;     // the worker may go on

void Gate() {
  std::unique_lock<std::mutex> lock(gateMutex);
  workerWaits = true;
  gateChanged.notify_all();
  gateChanged.wait(lock, [] { return gateOpen; });
}

TEST_F(ShotTest, TheWorkerNeverHoldsUpItsCaller) {
  const char* home = std::getenv("HOME");
  const std::string oldHome = home != nullptr ? home : "";
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string oldConfig = config != nullptr ? config : "";
  setenv("HOME", folder.c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
  workerWaits = false;
  gateOpen = false;
  plat::SetShotHook(Gate);
  {
    plat::ShotSaver saver;
    saver.Save(Request(64, 48, {}));
    {
      std::unique_lock<std::mutex> lock(gateMutex);
      gateChanged.wait(lock, [] { return workerWaits; });
    }
    testing::internal::CaptureStderr();
    for (std::size_t i = 0; i < plat::kShotQueueLimit + 1; ++i) saver.Save(Request(64, 48, {}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ffxdemo: the picture was not saved: the pictures asked for before it are still "
              "being saved\n");
    // Nothing is written while the worker is held.
    EXPECT_FALSE(fs::exists(folder / "Pictures"));
    testing::internal::CaptureStdout();
    {
      std::lock_guard<std::mutex> lock(gateMutex);
      gateOpen = true;
    }
    gateChanged.notify_all();
  }
  const std::string out = testing::internal::GetCapturedStdout();
  plat::SetShotHook(nullptr);
  setenv("HOME", oldHome.c_str(), 1);
  if (config != nullptr) setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 5) << out;
  EXPECT_EQ(Files(folder / "Pictures").size(), 10u);
  EXPECT_TRUE(fs::exists(folder / "Pictures" / "ffxdemo-20240307-090502-5-shown.png"));
}

// Sets HOME and XDG_CONFIG_HOME for one test and puts them back after it.
class Environment {
 public:
  Environment(const std::string& home, const char* config) {
    Keep("HOME", home_);
    Keep("XDG_CONFIG_HOME", config_);
    setenv("HOME", home.c_str(), 1);
    if (config != nullptr) {
      setenv("XDG_CONFIG_HOME", config, 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
  }
  ~Environment() {
    Restore("HOME", home_);
    Restore("XDG_CONFIG_HOME", config_);
  }

 private:
  struct Kept {
    bool set = false;
    std::string value;
  };
  static void Keep(const char* name, Kept& kept) {
    const char* value = std::getenv(name);
    kept.set = value != nullptr;
    kept.value = value != nullptr ? value : "";
  }
  static void Restore(const char* name, const Kept& kept) {
    if (kept.set) {
      setenv(name, kept.value.c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  Kept home_;
  Kept config_;
};

// Waits up to `limitMs` for the saver's outcome; false where none came.
bool OutcomeWithin(plat::ShotSaver& saver, int limitMs, plat::ShotOutcome& outcome) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (std::chrono::steady_clock::now() < end) {
    if (saver.TakeOutcome(outcome)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// A user-dirs.dirs that is a pipe no one writes into, or a link to a device that never
// ends, is refused at once with the reason, and the saver still ends.
TEST_F(ShotTest, AConfigFileThatIsNoFileIsRefusedAtOnce) {
  const fs::path config = folder / "config";
  fs::create_directories(config);
  const fs::path userDirs = config / "user-dirs.dirs";
  const struct {
    const char* what;
    void (*make)(const fs::path&);
  } cases[] = {
      {"a pipe", [](const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
      {"a link to /dev/zero", [](const fs::path& path) { fs::create_symlink("/dev/zero", path); }},
      {"a folder", [](const fs::path& path) { fs::create_directory(path); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(userDirs);
    c.make(userDirs);
    const Environment environment(folder.string(), config.c_str());
    plat::ShotOutcome outcome;
    const auto start = std::chrono::steady_clock::now();
    {
      plat::ShotSaver saver;
      testing::internal::CaptureStderr();
      saver.Save(Request(64, 48, {}));
      EXPECT_TRUE(OutcomeWithin(saver, 1000, outcome)) << "no answer within a second";
    }
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(errors, "ffxdemo: the picture was not saved: " + userDirs.string() +
                          " is not a regular file, so it cannot say where the pictures folder "
                          "is\n");
    EXPECT_EQ(outcome.problem, plat::ShotProblem::kBadUserDirs);
    EXPECT_FALSE(fs::exists(folder / "Pictures"));
  }
  // A link to a regular file is read as the file, and only its first 64 KiB: a line past
  // them is not.
  fs::remove_all(userDirs);
  {
    std::ofstream real(folder / "real-user-dirs");
    real << "XDG_PICTURES_DIR=\"$HOME/Linked\"\n"
         << std::string(plat::kUserDirsMaxBytes, '#') << "\nXDG_PICTURES_DIR=\"$HOME/TooFar\"\n";
  }
  fs::create_symlink(folder / "real-user-dirs", userDirs);
  const Environment environment(folder.string(), config.c_str());
  std::string pictures;
  plat::ShotOutcome why;
  ASSERT_TRUE(plat::PicturesFolder(pictures, why)) << plat::ShotReason(why);
  EXPECT_EQ(pictures, (folder / "Linked").string());
}

// HOME that is relative, or unset, names no folder; the saver says so in one line.
TEST_F(ShotTest, AHomeThatIsNoPathIsRefusedWithTheReason) {
  const Environment environment("relative/home", nullptr);
  std::string pictures;
  plat::ShotOutcome why;
  EXPECT_FALSE(plat::PicturesFolder(pictures, why));
  EXPECT_EQ(plat::ShotLine(why),
            "ffxdemo: the picture was not saved: HOME is not an absolute path "
            "(\"relative/home\"), so there is no pictures folder to save it in");
  unsetenv("HOME");
  EXPECT_FALSE(plat::PicturesFolder(pictures, why));
  EXPECT_EQ(why.problem, plat::ShotProblem::kNoHome);
}

// Peak memory of the process, in bytes.
long PeakBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss * 1024L;
}

// The largest output that can be saved takes a few rows of memory, not a picture of it: in
// a child process, whose peak is its own, the save grows the peak by less than 64 MiB (a
// whole 16384 x 16384 picture would be 1 GiB). A larger one is refused at once.
TEST_F(ShotTest, TheLargestOutputIsSavedInBoundedMemoryAndALargerOneRefusedAtOnce) {
  constexpr long kBound = 64L << 20;
  const struct {
    int width, height;
    plat::Presentation presentation;
    bool saved;
  } cases[] = {
      {16384, 16384, {plat::ScaleMode::kInteger, plat::Sampling::kSharp}, true},
      {16384, 16384, {plat::ScaleMode::kAspect, plat::Sampling::kSmooth}, true},
      {30000, 30000, {plat::ScaleMode::kStretch, plat::Sampling::kSharp}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " smooth "
                                    << (c.presentation.sampling == plat::Sampling::kSmooth));
    const fs::path where = folder / std::to_string(c.width);
    fs::remove_all(where);
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const auto start = std::chrono::steady_clock::now();
    std::fflush(stdout);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(report[0]);
      const plat::ShotRequest request = Request(c.width, c.height, c.presentation);
      const long before = PeakBytes();
      const plat::ShotOutcome outcome = plat::SaveShot(request, where.string());
      const long grown[2] = {PeakBytes() - before, static_cast<long>(outcome.problem)};
      _exit(write(report[1], grown, sizeof grown) == sizeof grown ? 0 : 1);
    }
    close(report[1]);
    long grown[2] = {-1, -1};
    const ssize_t got = read(report[0], grown, sizeof grown);
    close(report[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child crashed: " << status;
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof grown));
    EXPECT_LT(grown[0], kBound) << "bytes of peak memory the save took";
    std::printf("%d x %d: the peak grew by %.1f MiB in %.1f s\n", c.width, c.height,
                static_cast<double>(grown[0]) / (1 << 20),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (c.saved) {
      EXPECT_EQ(grown[1], static_cast<long>(plat::ShotProblem::kNone));
      int width = 0;
      int height = 0;
      EXPECT_EQ(Files(where), (std::vector<std::string>{kShownName, kFrameName}));
      std::ifstream shown(where / kShownName, std::ios::binary);
      char header[24];
      shown.read(header, sizeof header);
      width =
          (static_cast<unsigned char>(header[18]) << 8) | static_cast<unsigned char>(header[19]);
      height =
          (static_cast<unsigned char>(header[22]) << 8) | static_cast<unsigned char>(header[23]);
      EXPECT_EQ(width, c.width);
      EXPECT_EQ(height, c.height);
    } else {
      EXPECT_EQ(grown[1], static_cast<long>(plat::ShotProblem::kTooLarge));
      EXPECT_FALSE(fs::exists(where));
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    }
  }
}

// At the end a save may go on for kShotExitLimitMs at most: a save that takes longer is
// given up, its files taken away, and the saver is gone soon after the bound.
TEST_F(ShotTest, AtTheEndASaveFinishesWithinTheBoundOrLeavesNothing) {
  const Environment environment(folder.string(), nullptr);
  const auto start = std::chrono::steady_clock::now();
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  {
    plat::ShotSaver saver;
    // Smooth across the largest output, twice: longer than the bound on any machine.
    for (int i = 0; i < 2; ++i) {
      saver.Save(Request(16384, 16384, {plat::ScaleMode::kStretch, plat::Sampling::kSmooth}));
    }
  }
  const auto took = std::chrono::steady_clock::now() - start;
  testing::internal::GetCapturedStdout();
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_LT(took, std::chrono::milliseconds(plat::kShotExitLimitMs + 1000));
  EXPECT_NE(errors.find("ffxdemo: the picture was not saved: the demo ended before its files "
                        "were written\n"),
            std::string::npos)
      << errors;
  // Whole pairs only, and nothing hidden.
  const std::vector<std::string> left =
      fs::exists(folder / "Pictures") ? Files(folder / "Pictures") : std::vector<std::string>{};
  EXPECT_EQ(left.size() % 2, 0u);
  for (const std::string& name : left) EXPECT_NE(name[0], '.') << name;
}

}  // namespace
