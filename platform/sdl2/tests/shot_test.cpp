// F12's pictures as the saver writes them: the two files and what is in them, the names
// where they are taken, the one line either way, a folder that cannot be made, a disk that
// fills up, and the worker that never holds up its caller.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/kit/scale.h"
#include "platform/sdl2/shot_saver.h"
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
    const bool saved = plat::SaveShot(request, where.string());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(saved);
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
  ASSERT_TRUE(plat::SaveShot(request, folder.string()));
  ASSERT_TRUE(plat::SaveShot(request, folder.string()));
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
  EXPECT_FALSE(plat::SaveShot(request, where.string()));
  EXPECT_FALSE(plat::SaveShot(request, ""));
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(errors,
            "ffxdemo: the picture was not saved: cannot make the folder " + where.string() +
                ": Not a directory\n"
                "ffxdemo: the picture was not saved: HOME is not set, so there is no pictures "
                "folder to save it in\n");
  EXPECT_EQ(Files(folder), std::vector<std::string>{"a-file"});

  // A folder the user may not write in (root may write anywhere).
  if (geteuid() != 0) {
    const fs::path locked = folder / "locked";
    fs::create_directory(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(plat::SaveShot(request, locked.string()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ffxdemo: the picture was not saved: cannot write " + (locked / kFrameName).string() +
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
  std::vector<std::uint8_t> frameFile;
  ASSERT_TRUE(PNG_EncodePixels(request.frame.data(), 32, 24, 32, &frameFile, nullptr));
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  for (const rlim_t limit : {rlim_t{16}, static_cast<rlim_t>(frameFile.size() + 16)}) {
    SCOPED_TRACE(limit);
    rlimit small = before;
    small.rlim_cur = limit;
    // Standard error into a pipe, which the limit does not cut short as it would a file.
    int errorPipe[2];
    ASSERT_EQ(pipe(errorPipe), 0);
    const int savedError = dup(STDERR_FILENO);
    dup2(errorPipe[1], STDERR_FILENO);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = plat::SaveShot(request, folder.string());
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

}  // namespace
