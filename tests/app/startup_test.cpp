// Start-up of the whole program on the headless back end: each step that can fail shows
// its boxes in order and ends the program with exit code 1; a good start sets the mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/window.h"
#include "tests/app/run_helpers.h"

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
};

void PrintTo(const StartupCase& c, std::ostream* os) { *os << c.name; }

std::function<std::string()> Fault(FaultPoint point) {
  return [point] {
    headless::FailOnce(point);
    return testrun::Assets();
  };
}

class StartupFailure : public ::testing::TestWithParam<StartupCase> {};

TEST_P(StartupFailure, ShowsItsBoxesInOrderAndExitsWithOne) {
  const StartupCase& c = GetParam();
  const std::string folder = c.arrange();

  EXPECT_EQ(testrun::RunWinMain(folder), 1);

  const auto& shown = headless::MessageBoxes();
  ASSERT_EQ(shown.size(), c.boxes.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE("box " + std::to_string(i));
    EXPECT_EQ(shown[i].text, c.boxes[i].text);
    EXPECT_EQ(shown[i].caption, c.boxes[i].caption);
    EXPECT_EQ(shown[i].style, c.boxes[i].style);
    EXPECT_EQ(shown[i].owner, c.boxes[i].ownedByMainWindow ? g_mainWindow : nullptr);
  }
  if (c.boxes.front().ownedByMainWindow) {
    EXPECT_NE(g_mainWindow, nullptr);
  }
  EXPECT_EQ(headless::Presents(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    EveryStep, StartupFailure,
    ::testing::Values(
        StartupCase{"RegisterClass", Fault(FaultPoint::RegisterClass), {kWinInitBox}},
        StartupCase{"CreateWindow", Fault(FaultPoint::CreateWindow), {kWinInitBox}},
        StartupCase{"DirectDrawCreate",
                    Fault(FaultPoint::DirectDrawCreate),
                    {DisplayBox("Could not create Direct Draw Instance\n"), kDdrawInitBox}},
        StartupCase{"SetCooperativeLevel",
                    Fault(FaultPoint::SetCooperativeLevel),
                    {DisplayBox("Could not take control of the screen\n"), kDdrawInitBox}},
        StartupCase{"SetDisplayMode",
                    Fault(FaultPoint::SetDisplayMode),
                    {DisplayBox("Video mode not found\n"), kDdrawInitBox}},
        StartupCase{"ModeTheScreenLacks",
                    [] {
                      headless::SetModeFilter([](int, int, int) { return false; });
                      return testrun::Assets();
                    },
                    {DisplayBox("Video mode not found\n"), kDdrawInitBox}},
        StartupCase{"CreateSurface",
                    Fault(FaultPoint::CreateSurface),
                    {DisplayBox("Could not create the primary surface\n"), kDdrawInitBox}},
        StartupCase{"GetAttachedSurface",
                    Fault(FaultPoint::GetAttachedSurface),
                    {DisplayBox("Could not get the back surface\n"), kDdrawInitBox}},
        StartupCase{"EmptyFolder", [] { return testrun::FreshFolder("empty"); }, {kFfxInitBox}},
        StartupCase{
            "MissingPicture",
            [] { return PicturesFolder([](const fs::path& f) { fs::remove(f / "pista2.pcx"); }); },
            {kFfxInitBox}},
        StartupCase{"PictureOfTheWrongSize",
                    [] {
                      return PicturesFolder([](const fs::path& f) {
                        fs::copy_file(f / "pista1.pcx", f / "fondo.pcx",
                                      fs::copy_options::overwrite_existing);
                      });
                    },
                    {kFfxInitBox}}),
    [](const ::testing::TestParamInfo<StartupCase>& p) { return std::string(p.param.name); });

// A failed step leaves the steps after it undone: no display mode once the cooperative
// level was refused, and a mode of 320 x 240 x 32 (also with the indexed frame buffer)
// once the display is up.
TEST(Startup, SetsTheModeOnlyWhenTheStepsBeforeSucceed) {
  headless::FailOnce(FaultPoint::SetCooperativeLevel);
  ASSERT_EQ(testrun::RunWinMain(), 1);
  int width = -1, height = -1, bpp = -1;
  headless::CurrentMode(width, height, bpp);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(bpp, 0);
}

TEST(Startup, TakesTheScreenAt320x240x32) {
  headless::InputAtFlip(1, testrun::Key(VK_ESCAPE));
  ASSERT_EQ(testrun::RunWinMain(), 0);
  int width = 0, height = 0, bpp = 0;
  headless::CurrentMode(width, height, bpp);
  EXPECT_EQ(width, SCREEN_WIDTH);
  EXPECT_EQ(height, SCREEN_HEIGHT);
  EXPECT_EQ(bpp, 32);
  EXPECT_TRUE(headless::Fullscreen());
  EXPECT_TRUE(headless::MessageBoxes().empty());
}

}  // namespace
