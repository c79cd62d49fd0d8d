// Start-up of the whole program on the headless back end: each step that can fail shows
// its boxes in order, names its cause in one line on standard error, and ends the program
// with exit code 1; a good start sets the mode.
// The program keeps its modules' state (window, readout, frame counter) for the life of the
// process and cannot reset it: run without a filter, each test runs in a child process.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "app/window.h"
#include "tests/app/run_helpers.h"
#include "tests/image/pcx_fixture.h"

// Allocations a case makes fail: the next one of exactly this many bytes, through malloc or
// calloc (this test is linked with both wrapped), or through nothrow new[]. 0: none.
std::size_t failMallocBytes = 0;
std::size_t failNewBytes = 0;

bool TakeFailure(std::size_t& armed, std::size_t bytes) {
  if (armed == 0 || bytes != armed) return false;
  armed = 0;
  return true;
}

extern "C" void* __real_malloc(std::size_t bytes);
extern "C" void* __real_calloc(std::size_t count, std::size_t size);
extern "C" void* __wrap_malloc(std::size_t bytes) {
  return TakeFailure(failMallocBytes, bytes) ? nullptr : __real_malloc(bytes);
}
extern "C" void* __wrap_calloc(std::size_t count, std::size_t size) {
  return TakeFailure(failMallocBytes, count * size) ? nullptr : __real_calloc(count, size);
}

void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
  if (TakeFailure(failNewBytes, bytes)) return nullptr;
  try {
    return ::operator new[](bytes);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

namespace {

using plat::FaultPoint;
namespace fs = std::filesystem;

struct Box {
  bool ownedByMainWindow;
  std::string text;
  std::string caption;
  UINT style;
};

const Box kWinInitBox{false, "WIN_Init", "ERROR", MB_OK | MB_ICONWARNING};
const Box kDdrawInitBox{false, "DDRAW_Init", "ERROR", MB_OK | MB_ICONWARNING};
const Box kFfxInitBox{false, "FFX_Init", "ERROR", MB_OK | MB_ICONWARNING};
Box DisplayBox(const char* text) { return Box{true, text, "Error", MB_OK}; }

// Sizes of two of the allocations a start makes: the background picture, and the staging
// buffer of the indexed mode.
constexpr std::size_t kBackgroundBytes =
    std::size_t{FFX_BACKGROUND_WIDTH} * FFX_BACKGROUND_HEIGHT * sizeof(std::uint32_t);
constexpr std::size_t kStagingBytes =
    std::size_t{SCREEN_WIDTH} * SCREEN_HEIGHT * sizeof(std::uint32_t);

// Makes a folder holding the default pictures, changed by `edit`; returns it.
std::string PicturesFolder(const std::function<void(const fs::path&)>& edit) {
  const std::string folder = testrun::FreshFolder("pictures");
  for (const char* name : {"fondo.pcx", "pista1.pcx", "pista2.pcx", "pista3.pcx"}) {
    fs::copy_file(fs::path(testrun::Assets()) / name, fs::path(folder) / name);
  }
  edit(folder);
  return folder;
}

struct StartupCase {
  const char* name;
  std::function<std::string()> arrange;  // sets faults; returns the folder to run in
  std::vector<Box> boxes;
  std::string cause;  // the line on standard error before the boxes; empty: none
};

// What standard error holds after a failed start: the cause, then each box as the layer
// writes it ("caption: text").
std::string ExpectedErrors(const StartupCase& c) {
  std::string out = c.cause.empty() ? "" : c.cause + "\n";
  for (const Box& box : c.boxes) {
    out += box.caption + ": " + box.text;
    if (box.text.empty() || box.text.back() != '\n') out += "\n";
  }
  return out;
}

// The default pictures with `name` replaced by something else, made by `make` at its path.
std::function<std::string()> Replaced(const char* name, std::function<void(const fs::path&)> make) {
  return [name, make] {
    return PicturesFolder([name, make](const fs::path& f) {
      fs::remove(f / name);
      make(f / name);
    });
  };
}

std::function<std::string()> NoMemory(std::size_t& armed, std::size_t bytes) {
  return [&armed, bytes] {
    armed = bytes;
    return testrun::Assets();
  };
}

void PrintTo(const StartupCase& c, std::ostream* os) { *os << c.name; }

std::function<std::string()> Fault(FaultPoint point) {
  return [point] {
    headless::FailOnce(point);
    return testrun::Assets();
  };
}

class StartupFailure : public ::testing::TestWithParam<StartupCase> {};

TEST_P(StartupFailure, NamesItsCauseShowsItsBoxesInOrderAndExitsWithOne) {
  const StartupCase& c = GetParam();
  const std::string folder = c.arrange();

  testing::internal::CaptureStderr();
  const int exitCode = testrun::RunWinMain(folder);
  const std::string errors = testing::internal::GetCapturedStderr();
  failMallocBytes = failNewBytes = 0;
  EXPECT_EQ(exitCode, 1);
  EXPECT_EQ(errors, ExpectedErrors(c));

  const auto& shown = headless::MessageBoxes();
  ASSERT_EQ(shown.size(), c.boxes.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE("box " + std::to_string(i));
    EXPECT_EQ(shown[i].text, c.boxes[i].text);
    EXPECT_EQ(shown[i].caption, c.boxes[i].caption);
    EXPECT_EQ(shown[i].style, c.boxes[i].style);
    EXPECT_EQ(shown[i].owner, c.boxes[i].ownedByMainWindow ? g_mainWindow : nullptr);
  }
  if (!c.boxes.empty() && c.boxes.front().ownedByMainWindow) {
    EXPECT_NE(g_mainWindow, nullptr);
  }
  EXPECT_EQ(headless::Presents(), 0);
}

// A picture of the wrong size: the first track picture, 300 x 12, as the background.
void TrackAsBackground(const fs::path& f) {
  fs::copy_file(f / "pista1.pcx", f / "fondo.pcx", fs::copy_options::overwrite_existing);
}

void EightBitPicture(const fs::path& path) {
  pcxtest::Bytes body;
  for (int i = 0; i < FFX_BACKGROUND_WIDTH * FFX_BACKGROUND_HEIGHT / 60; ++i) {
    pcxtest::Run(body, 60, 7);
  }
  ASSERT_TRUE(pcxtest::WriteFile(path.string(), pcxtest::File(pcxtest::Header(1, 320, 240), body)));
}

void Fifo(const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }

void Folder(const fs::path& path) { fs::create_directory(path); }

std::vector<StartupCase> StartupCases() {
  std::vector<StartupCase> cases = {
      {"RegisterClass", Fault(FaultPoint::RegisterClass), {kWinInitBox}, ""},
      {"CreateWindow", Fault(FaultPoint::CreateWindow), {kWinInitBox}, ""},
      {"DirectDrawCreate",
       Fault(FaultPoint::DirectDrawCreate),
       {DisplayBox("Could not create Direct Draw Instance\n"), kDdrawInitBox},
       ""},
      {"SetCooperativeLevel",
       Fault(FaultPoint::SetCooperativeLevel),
       {DisplayBox("Could not take control of the screen\n"), kDdrawInitBox},
       ""},
      {"SetDisplayMode",
       Fault(FaultPoint::SetDisplayMode),
       {DisplayBox("Video mode not found\n"), kDdrawInitBox},
       ""},
      {"ModeTheScreenLacks",
       [] {
         headless::SetModeFilter([](int, int) { return false; });
         return testrun::Assets();
       },
       {DisplayBox("Video mode not found\n"), kDdrawInitBox},
       ""},
      {"CreateSurface",
       Fault(FaultPoint::CreateSurface),
       {DisplayBox("Could not create the primary surface\n"), kDdrawInitBox},
       ""},
      {"GetAttachedSurface",
       Fault(FaultPoint::GetAttachedSurface),
       {DisplayBox("Could not get the back surface\n"), kDdrawInitBox},
       ""},
      {"EmptyFolder",
       [] { return testrun::FreshFolder("empty"); },
       {kFfxInitBox},
       "fondo.pcx: cannot open: No such file or directory"},
      {"MissingPicture",
       [] { return PicturesFolder([](const fs::path& f) { fs::remove(f / "pista2.pcx"); }); },
       {kFfxInitBox},
       "pista2.pcx: cannot open: No such file or directory"},
      {"PictureOfTheWrongSize",
       [] { return PicturesFolder(TrackAsBackground); },
       {kFfxInitBox},
       "fondo.pcx: 300 x 12, but exactly 320 x 240 is needed"},
      {"EightBitPicture",
       Replaced("fondo.pcx", EightBitPicture),
       {kFfxInitBox},
       "fondo.pcx: an 8-bit picture; a three-plane one is needed"},
      // A FIFO with no writer would hold a plain open for ever; the run's alarm ends a hang.
      {"FifoNamedLikeAPicture",
       Replaced("fondo.pcx", Fifo),
       {kFfxInitBox},
       "fondo.pcx: not a regular file"},
      {"FolderNamedLikeAPicture",
       Replaced("pista2.pcx", Folder),
       {kFfxInitBox},
       "pista2.pcx: not a regular file"},
      {"NoMemoryForTheFrameBuffer",
       NoMemory(failMallocBytes, FRAME_BYTES),
       {},
       "out of memory: the frame buffer needs " + std::to_string(FRAME_BYTES) + " bytes"},
      {"NoMemoryForTheImageSet",
       NoMemory(failNewBytes, kBackgroundBytes),
       {kFfxInitBox},
       "out of memory: the image set needs " + std::to_string(kBackgroundBytes) +
           " bytes for fondo.pcx"},
  };
  if (SCREEN_BPP == 8) {
    cases.push_back({"NoMemoryForTheStagingBuffer",
                     NoMemory(failMallocBytes, kStagingBytes),
                     {},
                     "out of memory: the indexed staging buffer needs " +
                         std::to_string(kStagingBytes) + " bytes"});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryStep, StartupFailure, ::testing::ValuesIn(StartupCases()),
                         [](const ::testing::TestParamInfo<StartupCase>& p) {
                           return std::string(p.param.name);
                         });

// A failed step leaves the steps after it undone: no display mode once the cooperative
// level was refused, and a mode of 320 x 240 x 32 (also with the indexed frame buffer)
// once the display is up.
TEST(Startup, SetsTheModeOnlyWhenTheStepsBeforeSucceed) {
  headless::FailOnce(FaultPoint::SetCooperativeLevel);
  ASSERT_EQ(testrun::RunWinMain(), 1);
  int width = -1, height = -1;
  headless::CurrentMode(width, height);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
}

TEST(Startup, TakesTheScreenAt320x240x32) {
  headless::InputAtFlip(1, testrun::Key(VK_ESCAPE));
  ASSERT_EQ(testrun::RunWinMain(), 0);
  // The layer shows 32-bit modes only: any other depth would have failed the start.
  int width = 0, height = 0;
  headless::CurrentMode(width, height);
  EXPECT_EQ(width, SCREEN_WIDTH);
  EXPECT_EQ(height, SCREEN_HEIGHT);
  EXPECT_TRUE(headless::Fullscreen());
  EXPECT_TRUE(headless::MessageBoxes().empty());
}

}  // namespace
